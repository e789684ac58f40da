/*
 * Builds each of the window's Chinese messages by filling a fixed sentence with the values passed
 * in. Paths get the platform's native separators first. Some names and paths are also wrapped by
 * sys::isolateName, so they stay one piece inside the sentence. Template problems and template
 * changes are turned into words by card::templateProblemText and card::templateChangeText. The
 * functions share no state and can be called in any order.
 */
#include "windowmessages.h"

#include "cardmessages.h"
#include "untrustedtext.h"

#include <QDir>

namespace ui {

namespace {

// A path from outside, kept whole within the sentence around it.
QString isolatedPath(const QString &path)
{
    // Separators are converted before isolating, so the isolated text is exactly the path as it
    // will be shown.
    return sys::isolateName(QDir::toNativeSeparators(path));
}

} // namespace

QString cardNotSavedText(const QString &path, const QString &reason)
{
    // Here the path only gets native separators and is not isolated; the reason is placed after
    // the colon as given.
    return QStringLiteral("名片没有保存到“%1”：%2").arg(QDir::toNativeSeparators(path), reason);
}

QString cardSavedUnconfirmedText(const QString &path, const QString &reason)
{
    return QStringLiteral("名片已保存到“%1”，但未能确认已写入磁盘：%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString cardNotSavedTemplateText(const QString &templateTitle, card::TemplateProblem problem)
{
    // The problem value is not shown as it is: it becomes a sentence through
    // card::templateProblemText.
    return QStringLiteral("名片没有保存：模版“%1”不能使用：%2")
        .arg(templateTitle, card::templateProblemText(problem));
}

QString saveWouldReplaceAvatarText()
{
    return QStringLiteral("那是头像所用的图片，保存会把它换成名片。请换一个文件名。");
}

QString cardSavedToText(const QString &path, const QString &size)
{
    // The size text follows the path directly, with nothing between them, so the caller supplies
    // any space or brackets it needs.
    return QStringLiteral("名片已保存到：%1%2").arg(QDir::toNativeSeparators(path), size);
}

QString cardSavedLeadText()
{
    return QStringLiteral("已保存：");
}

QString cardTemplateMissingText(const QString &templateName, const QString &firstTemplate)
{
    // Both names are isolated: the missing one and the first installed template, which is used in
    // its place.
    return QStringLiteral("名片所用的模版“%1”没有安装，已换用第一个模版“%2”。")
        .arg(sys::isolateName(templateName), sys::isolateName(firstTemplate));
}

QString cardNotOpenedText(const QString &path, const QString &reason)
{
    // Unlike the saving messages, this path goes through isolatedPath, so it is both converted and
    // isolated.
    return QStringLiteral("无法打开名片“%1”：%2").arg(isolatedPath(path), reason);
}

QString fileNameNotUtf8Text(const QString &fileName)
{
    return QStringLiteral("文件名“%1”不是 UTF-8 编码，程序无法打开它。请给文件改一个名字再试。")
        .arg(fileName);
}

QString notAnAvatarText(const QString &reason)
{
    // The reason is joined on with + rather than through arg, so it stands after the colon as
    // given.
    return QStringLiteral("这个文件不能用作头像：") + reason;
}

QString templateUnusableText(const QString &templateTitle, card::TemplateProblem problem)
{
    return QStringLiteral("模版“%1”不能使用：%2")
        .arg(templateTitle, card::templateProblemText(problem));
}

QString templateImportedText(const QString &templateName)
{
    return QStringLiteral("已导入模版“%1”").arg(sys::isolateName(templateName));
}

QString templateNotImportedText(const QString &reason)
{
    return QStringLiteral("没有导入模版：%1").arg(reason);
}

QString askImportTemplateText(const QString &templateName)
{
    return QStringLiteral("导入模版“%1”？").arg(sys::isolateName(templateName));
}

QString templateExportUnconfirmedText(const QString &path, const card::TemplateChange &change)
{
    return QStringLiteral("模版已导出到“%1”，但未能确认已写入磁盘：%2")
        .arg(isolatedPath(path), card::templateChangeText(change));
}

QString templateNotExportedText(const card::TemplateChange &change)
{
    return QStringLiteral("没有导出模版：%1").arg(card::templateChangeText(change));
}

QString templateExportedText(const QString &templateName, const QString &path)
{
    return QStringLiteral("已导出模版“%1”到：%2")
        .arg(sys::isolateName(templateName), QDir::toNativeSeparators(path));
}

QString askTemplateNameText()
{
    return QStringLiteral("模版的新名称：");
}

QString templateNotRenamedText(const card::TemplateChange &change)
{
    return QStringLiteral("没有改名：%1").arg(card::templateChangeText(change));
}

QString askDeleteTemplateText(const QString &templateName)
{
    return QStringLiteral("删除模版“%1”？删除后无法恢复。").arg(sys::isolateName(templateName));
}

QString templateNotDeletedText(const card::TemplateChange &change)
{
    return QStringLiteral("没有删除：%1").arg(card::templateChangeText(change));
}

QString templateNotEditableText(card::TemplateProblem problem)
{
    // A problem of None is replaced by FileUnreadable before being turned into words, so this
    // message is never given the text for None.
    return QStringLiteral("无法编辑模版：%1")
        .arg(card::templateProblemText(problem == card::TemplateProblem::None
                ? card::TemplateProblem::FileUnreadable
                : problem));
}

QString backgroundPictureUnreadableText()
{
    return QStringLiteral("这个文件读不出图片。");
}

QString askDiscardChangesText()
{
    return QStringLiteral("放弃修改？");
}

QString farewellText()
{
    return QStringLiteral("感谢您的使用,谢谢您支持苇舟小筑)！");
}

QString lineCutOffText()
{
    return QStringLiteral("这一行超出了名片的右边缘，超出的部分不会出现在名片上");
}

QString undrawnGlyphsText(const QList<char32_t> &characters)
{
    // The characters are listed by card::undrawnCharactersText and placed where %1 stands.
    return QStringLiteral("本机没有能显示%1的字体，它们在名片上会是空框")
        .arg(card::undrawnCharactersText(characters));
}

QString avatarNotShownText(bool partly, const QString &reason)
{
    // partly chooses between two sentences, for an avatar shown only in part and one not shown at
    // all; both take the same reason.
    return (partly ? QStringLiteral("头像未能完整显示：%1") : QStringLiteral("头像未能显示：%1"))
        .arg(reason);
}

} // namespace ui
