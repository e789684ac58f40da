/*
 * Turns the card library's typed outcomes (refusals, template problems, picture problems, open
 * failures and template changes) into the Chinese sentences the member sees. cardRefusalText is
 * the entry for a card that could not be made: it passes through to templateProblemText and
 * pictureProblemText for the reason, and withPath adds the file. templateChangeText uses
 * templateProblemText too, but prefers sys::saveProblemText when the system said why a save
 * failed. Sizes in the texts come from the byte limits shifted right by 20, so they track the
 * constants. Every function gives an empty string for a None outcome and for a value no case
 * names.
 */
#include "cardmessages.h"

#include "cardmetadata.h"
#include "glyphcoverage.h"
#include "templatefile.h"
#include "untrustedtext.h"

#include <QDir>

namespace card {

namespace {

// Puts the file after the reason in full-width brackets, with the platform's separators; with no
// file the reason stands alone, as for a refusal that names nothing.
QString withPath(const QString &reason, const QString &path)
{
    if (path.isEmpty())
        return reason;
    return QStringLiteral("%1（%2）").arg(reason, QDir::toNativeSeparators(path));
}

// Wraps a short label so that the many setting faults share one sentence shape and differ only in
// the part that names the setting.
QString settingsText(const QString &what)
{
    return QStringLiteral("模版设置有误：%1。").arg(what);
}

} // namespace

QString lineNameText(int index)
{
    return lineCaption(index);
}

// Each character is shown with its code point in upper-case hex, padded to at least four digits:
// 0x41 gives U+0041, while 0x20BB7 keeps its five digits.
QString undrawnCharactersText(const QList<char32_t> &characters)
{
    QStringList named;
    for (const char32_t c : characters) {
        named << QStringLiteral("“%1”(U+%2)")
                     .arg(QString::fromUcs4(&c, 1),
                         QString::number(quint32(c), 16)
                             .toUpper()
                             .rightJustified(4, QLatin1Char('0')));
    }
    // A list that reaches MaxUndrawnReported may have been cut there, so it ends with a marker
    // meaning "and others"; a shorter list is taken as whole.
    const QString more = characters.size() >= MaxUndrawnReported ? QStringLiteral("等") : QString();
    return named.join(QStringLiteral("、")) + more;
}

QString cardRefusalText(const CardRefusal &refusal)
{
    switch (refusal.problem) {
    case CardProblem::None:
        return {};
    // Always names the built-in range, from BuiltinTemplateCount, and lists the member's own
    // templates only when the refusal carries their names.
    case CardProblem::UnknownTemplate: {
        QString known = QStringLiteral("内置模版是 1 到 %1（名片模版1 到 名片模版%1）")
                            .arg(BuiltinTemplateCount);
        if (!refusal.known.isEmpty())
            known += QStringLiteral("；你的模版：%1").arg(refusal.known.join(QStringLiteral("、")));
        return QStringLiteral("没有模版“%1”：%2").arg(refusal.subject, known);
    }
    case CardProblem::TemplateMissing:
        return withPath(QStringLiteral("模版文件不存在"), refusal.subject);
    case CardProblem::TemplateNotRegular:
        return withPath(QStringLiteral("模版不是普通文件"), refusal.subject);
    case CardProblem::TemplateTooLarge:
        // The limit is shown in whole MB by shifting out 20 bits, so a limit of 8 << 20 bytes
        // reads as 8.
        return withPath(QStringLiteral("模版文件太大（最大 %1 MB）").arg(TemplateFileLimit >> 20),
            refusal.subject);
    case CardProblem::TemplateUnreadable:
        return withPath(QStringLiteral("模版文件无法读取"), refusal.subject);
    case CardProblem::TemplateInvalid:
        // A TemplateInvalid refusal with no reader's reason falls back to a plain "not a valid
        // template file" text.
        return withPath(refusal.templateProblem == TemplateProblem::None
                ? QStringLiteral("不是有效的模版文件")
                : templateProblemText(refusal.templateProblem),
            refusal.subject);
    case CardProblem::BackgroundUnreadable:
        return withPath(QStringLiteral("模版的背景图片无法读取"), refusal.subject);
    case CardProblem::AvatarUnreadable:
        return withPath(pictureProblemText(refusal.picture), refusal.subject);
    case CardProblem::NotDrawn:
        return QStringLiteral("名片图片没有生成");
    }
    // Reached only for a value that no case names.
    return {};
}

QString templateProblemText(TemplateProblem problem)
{
    switch (problem) {
    case TemplateProblem::None:
        return {};
    case TemplateProblem::FileTooLarge:
        return QStringLiteral("文件超过 %1 MB，不是模版。").arg(TemplateFileLimit >> 20);
    case TemplateProblem::NotPng:
        return QStringLiteral("这不是 PNG 图片，不是模版。");
    case TemplateProblem::DamagedPng:
        return QStringLiteral("PNG 图片已损坏。");
    case TemplateProblem::FileUnreadable:
        return QStringLiteral("无法读取模版文件。");
    case TemplateProblem::SourceUnreadable:
        return QStringLiteral("无法读取这个文件。");
    case TemplateProblem::FileGone:
        return QStringLiteral("模版文件已不在了。");
    case TemplateProblem::FileChanged:
        return QStringLiteral("模版文件已被改动，与列出的模版不符。");
    case TemplateProblem::NoSettings:
        return QStringLiteral("这张图片里没有模版设置。");
    case TemplateProblem::SettingsTwice:
        return settingsText(QStringLiteral("有两份设置"));
    case TemplateProblem::SettingsNotPlainText:
        return settingsText(QStringLiteral("格式"));
    case TemplateProblem::SettingsTooLong:
        return settingsText(QStringLiteral("设置过长"));
    case TemplateProblem::SettingsNotJson:
        return settingsText(QStringLiteral("无法解读"));
    case TemplateProblem::UnknownSetting:
        return settingsText(QStringLiteral("有未知的设置"));
    case TemplateProblem::MissingSetting:
        return settingsText(QStringLiteral("缺少设置"));
    case TemplateProblem::NotOurs:
        return settingsText(QStringLiteral("不是本程序的模版"));
    case TemplateProblem::NewerVersion:
        return QStringLiteral("这个模版来自更新的版本，请更新本程序后再导入。");
    case TemplateProblem::BadVersion:
        return settingsText(QStringLiteral("版本"));
    case TemplateProblem::BadName:
        return settingsText(QStringLiteral("名称"));
    case TemplateProblem::BadNumber:
        return settingsText(QStringLiteral("数值"));
    case TemplateProblem::BadColour:
        return settingsText(QStringLiteral("颜色"));
    case TemplateProblem::BadFont:
        return settingsText(QStringLiteral("字体"));
    case TemplateProblem::BadEffect:
        return settingsText(QStringLiteral("文字效果"));
    case TemplateProblem::BadCaptions:
        return settingsText(QStringLiteral("标题显示"));
    case TemplateProblem::NameEmpty:
        return QStringLiteral("模版名称不能为空。");
    case TemplateProblem::NameTooLong:
        return QStringLiteral("模版名称最多 %1 个字。").arg(TemplateNameLimit);
    case TemplateProblem::NameUndrawable:
        return QStringLiteral("模版名称里有不能显示的字符。");
    case TemplateProblem::CardSizeOutOfRange:
        // The four bounds are filled in order as width range, then height range.
        return QStringLiteral("名片尺寸应在 %1–%2 × %3–%4 之间。")
            .arg(MinCardWidth)
            .arg(MaxCardWidth)
            .arg(MinCardHeight)
            .arg(MaxCardHeight);
    case TemplateProblem::AvatarOutsideCard:
        return settingsText(QStringLiteral("头像框不在名片内"));
    case TemplateProblem::TextOutsideCard:
        return settingsText(QStringLiteral("文字起点不在名片内"));
    case TemplateProblem::FontSizeOutOfRange:
        return settingsText(QStringLiteral("字号应在 8–72 像素之间"));
    case TemplateProblem::BadFontWeight:
        return settingsText(QStringLiteral("字重"));
    case TemplateProblem::BadFontName:
        return settingsText(QStringLiteral("字体名称"));
    case TemplateProblem::LineSpacingOutOfRange:
        return settingsText(QStringLiteral("行距应在 8–100 像素之间"));
    case TemplateProblem::BackgroundSizeMismatch:
        return QStringLiteral("背景图片的尺寸与模版的名片尺寸不符。");
    case TemplateProblem::BackgroundUnreadable:
        return QStringLiteral("背景图片无法读出。");
    case TemplateProblem::NameTaken:
        return QStringLiteral("已有同名的模版。");
    case TemplateProblem::CannotMakeFolder:
        return QStringLiteral("无法建立模版文件夹。");
    case TemplateProblem::CannotEncode:
        return QStringLiteral("无法生成模版文件。");
    case TemplateProblem::CannotSave:
        return QStringLiteral("无法保存模版文件。");
    case TemplateProblem::CannotDelete:
        return QStringLiteral("无法删除模版文件。");
    case TemplateProblem::NotOwnToExport:
        return QStringLiteral("只能导出自己的模版。");
    case TemplateProblem::NotOwnToEdit:
        return QStringLiteral("只能修改自己的模版。");
    case TemplateProblem::NotOwnToRename:
        return QStringLiteral("只能改名自己的模版。");
    case TemplateProblem::NotOwnToDelete:
        return QStringLiteral("只能删除自己的模版。");
    case TemplateProblem::Unconfirmed:
        return QStringLiteral("未能确认已写入磁盘。");
    }
    return {};
}

QString templateChangeText(const TemplateChange &change)
{
    switch (change.problem) {
    case TemplateProblem::NameTaken:
        // The taken name is passed through sys::isolateName before it goes into the sentence.
        return QStringLiteral("已有名为“%1”的模版。").arg(sys::isolateName(change.name));
    case TemplateProblem::CannotSave:
        // What the system said, unless it was a bare error number.
        if (change.saveProblem != sys::SaveProblem::None
            && change.saveProblem != sys::SaveProblem::SystemError)
            return sys::saveProblemText(change.saveProblem, change.systemError);
        return templateProblemText(change.problem);
    case TemplateProblem::Unconfirmed:
        // For Unconfirmed the system's text is always used, whatever saveProblem holds.
        return sys::saveProblemText(change.saveProblem, change.systemError);
    // Every other problem, NameTaken and CannotSave aside, reads the same as a refused template.
    default:
        return templateProblemText(change.problem);
    }
}

QString pictureProblemText(imaging::PictureProblem problem)
{
    using imaging::PictureProblem;
    switch (problem) {
    case PictureProblem::None:
        return {};
    case PictureProblem::NoFile:
        return QStringLiteral("头像文件不存在");
    case PictureProblem::Folder:
        return QStringLiteral("这是文件夹，不是图片文件");
    // A path that is not a regular file and a file that holds no picture give the member the same
    // sentence.
    case PictureProblem::NotAFile:
    case PictureProblem::NotAPicture:
        return QStringLiteral("这不是图片文件");
    case PictureProblem::UnsupportedFormat:
        return QStringLiteral("不支持这种图片格式");
    case PictureProblem::Unreadable:
        return QStringLiteral("无法读取这个文件");
    case PictureProblem::FileTooLarge:
        return QStringLiteral("文件太大（超过 %1 MB）").arg(imaging::PictureFileLimit >> 20);
    case PictureProblem::TooLarge:
        return QStringLiteral("图片太大，无法显示");
    case PictureProblem::Damaged:
        return QStringLiteral("图片已损坏或格式无法读取");
    case PictureProblem::TooSlow:
        return QStringLiteral("图片读取超时");
    case PictureProblem::Changing:
        return QStringLiteral("文件正在被改写，稍后再试");
    case PictureProblem::Incomplete:
        return QStringLiteral("图片不完整");
    }
    return {};
}

QString openFailureReason(OpenedCard::Status status)
{
    switch (status) {
    // An opened card has no failure reason, so this falls through to the empty string.
    case OpenedCard::Status::Opened:
        break;
    case OpenedCard::Status::NoFile:
        return QStringLiteral("文件无法读取（不存在、不是普通文件、没有权限或大于 %1 MB）。")
            .arg(metadata::MaxCardFileBytes >> 20);
    case OpenedCard::Status::NotACard:
        return QStringLiteral("这个文件不是本程序保存的名片，里面没有名片的内容。"
                              "只有本程序保存的 PNG 或 GIF 名片才能再次打开。");
    case OpenedCard::Status::Bitmap:
        return QStringLiteral("BMP 名片不保存制作信息，无法再打开修改；PNG 或 GIF 名片可以。");
    case OpenedCard::Status::Damaged:
        return QStringLiteral("名片文件里的内容已损坏或不完整，无法打开。");
    case OpenedCard::Status::TooLarge:
        return QStringLiteral("名片文件里的图片比任何名片都大，不是本程序保存的名片，没有打开。");
    }
    return {};
}

QString writeFailedText()
{
    return QStringLiteral("写入失败");
}

} // namespace card
