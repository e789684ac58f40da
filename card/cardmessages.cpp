#include "cardmessages.h"

#include "glyphcoverage.h"
#include "pictureproblemtext.h"
#include "templatefile.h"

#include <QDir>

namespace card {

namespace {

QString withPath(const QString &reason, const QString &path)
{
    if (path.isEmpty())
        return reason;
    return QStringLiteral("%1（%2）").arg(reason, QDir::toNativeSeparators(path));
}

} // namespace

QString lineNameText(int index)
{
    return lineCaption(index);
}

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
    const QString more = characters.size() >= MaxUndrawnReported ? QStringLiteral("等") : QString();
    return named.join(QStringLiteral("、")) + more;
}

QString cardRefusalText(const CardRefusal &refusal)
{
    switch (refusal.problem) {
    case CardProblem::None:
        return {};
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
        return withPath(QStringLiteral("模版文件太大（最大 %1 MB）").arg(TemplateFileLimit >> 20),
            refusal.subject);
    case CardProblem::TemplateUnreadable:
        return withPath(QStringLiteral("模版文件无法读取"), refusal.subject);
    case CardProblem::TemplateInvalid:
        return withPath(
            refusal.detail.isEmpty() ? QStringLiteral("不是有效的模版文件") : refusal.detail,
            refusal.subject);
    case CardProblem::BackgroundUnreadable:
        return withPath(QStringLiteral("模版的背景图片无法读取"), refusal.subject);
    case CardProblem::AvatarUnreadable:
        return withPath(pictureProblemText(refusal.picture), refusal.subject);
    case CardProblem::NotDrawn:
        return QStringLiteral("名片图片没有生成");
    }
    return {};
}

} // namespace card
