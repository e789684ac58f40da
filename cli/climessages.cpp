/*
 * Turns the command line's typed results into Chinese texts for the member. These cover why a card
 * failed, the notes on a card that was made, refused list paths, bad number values, framing faults
 * and unreadable CSV rows. Cut and undrawn lines are worded by shared helpers, so a note and a
 * --strict refusal read alike. Texts about a file end with its path in native separators.
 */
#include "climessages.h"

#include "cardmessages.h"
#include "untrustedtext.h"

#include <QDir>
#include <QRegularExpression>

namespace cli {

namespace {

// Appends the path in full-width brackets; QDir::toNativeSeparators turns "out/a.png" into
// "out\a.png" on Windows and leaves it as it is elsewhere.
QString withPath(const QString &reason, const QString &path)
{
    return QStringLiteral("%1（%2）").arg(reason, QDir::toNativeSeparators(path));
}

// With --shrink, the text says the line still overruns at the smallest size, because shrinking was
// tried and failed.
QString cutText(const OrderOutcome &outcome, int line)
{
    return outcome.shrinkToFit
        ? QStringLiteral("%1缩到最小仍超出名片").arg(card::lineNameText(line))
        : QStringLiteral("%1超出名片").arg(card::lineNameText(line));
}

QString undrawnText(const std::pair<int, QList<char32_t>> &line)
{
    return QStringLiteral("%1里的%2没有字体能显示")
        .arg(card::lineNameText(line.first), card::undrawnCharactersText(line.second));
}

} // namespace

// Each OrderProblem has its own case. WrittenUnconfirmed also gets a text even though failed()
// does not count it, so the caller can still warn that the card may not be on disk.
QString outcomeText(const OrderOutcome &outcome)
{
    switch (outcome.problem) {
    case OrderProblem::None:
        return {};
    case OrderProblem::Card:
        return card::cardRefusalText(outcome.refusal);
    case OrderProblem::Framing:
        return framingFaultText(outcome.framing);
    case OrderProblem::WriteOverKept:
        return withPath(QStringLiteral("不能把名片写在这个文件上"), outcome.path);
    case OrderProblem::WriteOverAvatar:
        return withPath(QStringLiteral("那是头像所用的图片，不能写成名片"), outcome.path);
    case OrderProblem::FileExists:
        return withPath(QStringLiteral("文件已存在（要覆盖请用 --force）"), outcome.path);
    case OrderProblem::LinesCut: {
        QStringList lines;
        for (const int line : outcome.cutLines)
            lines << cutText(outcome, line);
        // The --shrink hint is added only when shrinking was not already on, because with it on
        // the hint would not help.
        return lines.join(QStringLiteral("；"))
            + (outcome.shrinkToFit
                    ? QStringLiteral("，有 --strict，没有生成名片")
                    : QStringLiteral("，有 --strict，没有生成名片（可用 --shrink 缩小过长的行）"));
    }
    case OrderProblem::UndrawnCharacters: {
        QStringList lines;
        for (const auto &line : outcome.undrawnLines)
            lines << undrawnText(line);
        return lines.join(QStringLiteral("；")) + QStringLiteral("，有 --strict，没有生成名片");
    }
    case OrderProblem::NotWritten:
        // An empty system reason falls back to the generic 写入失败, so the message is never just a
        // path.
        return withPath(
            outcome.detail.isEmpty() ? QStringLiteral("写入失败") : outcome.detail, outcome.path);
    case OrderProblem::WrittenUnconfirmed:
        return withPath(QStringLiteral("名片已写入，但未能确认已写入磁盘：%1").arg(outcome.detail),
            outcome.path);
    }
    return {};
}

// ListPathProblem::None returns an empty text, so callers can pass every path's result through and
// print only what is not empty.
QString listPathText(ListFile kind, const QString &value, ListPathProblem problem)
{
    const QString file = kind == ListFile::Avatar ? QStringLiteral("头像") : QStringLiteral("模版");
    QString why;
    switch (problem) {
    case ListPathProblem::None:
        return {};
    case ListPathProblem::Absolute:
        why = QStringLiteral("是绝对路径");
        break;
    case ListPathProblem::ParentFolder:
        why = QStringLiteral("用了“..”");
        break;
    case ListPathProblem::OutsideFolder:
        why = QStringLiteral("指向名单所在的文件夹之外");
        break;
    }
    return QStringLiteral(
        "%1“%2”%3：名单里的文件须在名单所在的文件夹里（要允许请用 --allow-outside）")
        .arg(file, value, why);
}

// The trimmed value passes only when every character lies in ASCII '0'..'9'. " 12345 " passes;
// "1.2", "1.23457E+11" and full-width digits fail; an empty or all-blank value passes because the
// loop never runs.
bool isNumberValue(const QString &value)
{
    for (const QChar c : value.trimmed()) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString numberValueText(const QString &column, const QString &value)
{
    // Matches digits with an optional single "." or "," part and an optional exponent:
    // "1.23457E+11" and "12345678.0" match and get the spreadsheet hint, while "abc" gets only the
    // base text.
    static const QRegularExpression spreadsheetNumber(
        QStringLiteral("^[0-9]+([.,][0-9]*)?([eE][+-]?[0-9]+)?$"));
    QString text = QStringLiteral("%1“%2”不是号码，只能是数字").arg(column, value.trimmed());
    if (spreadsheetNumber.match(value.trimmed()).hasMatch())
        text += QStringLiteral("（电子表格把它当成了数值：请把这一列设为文本后重新输入）");
    return text;
}

// A failed outcome gets no notes, since its single text comes from outcomeText. A
// WrittenUnconfirmed card is not counted as failed, so its cut and undrawn lines are still told.
QStringList outcomeNotes(const OrderOutcome &outcome)
{
    QStringList notes;
    if (outcome.failed())
        return notes;
    for (const int line : outcome.cutLines)
        notes << cutText(outcome, line) + QStringLiteral("，已截去一部分");
    for (const auto &line : outcome.undrawnLines)
        notes << undrawnText(line) + QStringLiteral("，在名片上是空框");
    return notes;
}

QString framingFaultText(const FramingFault &fault)
{
    QString why;
    // Only UnknownPart and RepeatedPart quote fault.part. Every other case names the rule, and all
    // are wrapped with the whole framing value.
    switch (fault.problem) {
    case FramingProblem::None:
        return {};
    case FramingProblem::TooLong:
        why = QStringLiteral("太长");
        break;
    case FramingProblem::BadZoom:
        why = QStringLiteral("zoom 应是 1 到 4 之间的数");
        break;
    case FramingProblem::BadPan:
        why = QStringLiteral("pan 应是 X:Y，各为 0 到 1 之间的数，如 pan=0.5:0.2");
        break;
    case FramingProblem::UnknownPart:
        why = QStringLiteral("不认识“%1”；可用 stretch、crop、square、rounded、circle、"
                             "zoom=1.5、pan=0.5:0.5")
                  .arg(fault.part);
        break;
    case FramingProblem::RepeatedPart:
        why = QStringLiteral("“%1”与前面的取景方式重复").arg(fault.part);
        break;
    case FramingProblem::PlacedWithoutCrop:
        why = QStringLiteral("zoom 和 pan 只用于 crop（裁剪填满）");
        break;
    }
    return QStringLiteral("头像取景“%1”有误：%2").arg(fault.value, why);
}

QString csvRowText(const CsvRecord &record)
{
    switch (record.problem) {
    case CsvProblem::None:
        return {};
    case CsvProblem::QuoteNotClosed:
        return QStringLiteral("引号没有成对：这一行有个字段以引号开始，却没有结束的引号");
    case CsvProblem::TooLong:
        return QStringLiteral("这一行太长，超出了允许的长度");
    case CsvProblem::Undecodable:
        // Only Gb18030 is shown as GBK and Utf8 as UTF-8; any other encoding value is named
        // UTF-16.
        return QStringLiteral("第 %1 列有按 %2 编码无法读出的字节")
            .arg(record.faultColumn)
            .arg(record.encoding == TextEncoding::Gb18030   ? QStringLiteral("GBK")
                    : record.encoding == TextEncoding::Utf8 ? QStringLiteral("UTF-8")
                                                            : QStringLiteral("UTF-16"));
    case CsvProblem::UnfitCharacter:
        return QStringLiteral("第 %1 列有不能显示的字符（%2）")
            .arg(record.faultColumn)
            .arg(sys::characterCode(record.faultCharacter));
    }
    return {};
}

} // namespace cli
