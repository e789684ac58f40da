#include "filenames.h"

#include "cardlines.h"

#include <array>

namespace cli {

namespace {

bool unsafe(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return c == QLatin1Char('/') || c == QLatin1Char('\\');
    }
}

// The text cut to at most maxBytes in UTF-8, never inside a surrogate pair.
QString cutToBytes(const QString &text, int maxBytes)
{
    if (maxBytes <= 0)
        return {};
    if (text.toUtf8().size() <= maxBytes)
        return text;
    qsizetype end = 0;
    int bytes = 0;
    while (end < text.size()) {
        const qsizetype step = text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        const int size = int(text.mid(end, step).toUtf8().size());
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        end += step;
    }
    return text.left(end);
}

QString trimmedOfDotsAndSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto trimmable = [](QChar c) {
        return c == QLatin1Char('.') || c.isSpace();
    };
    while (begin < end && trimmable(text.at(begin)))
        ++begin;
    while (end > begin && trimmable(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString fillNamePattern(const QString &pattern, const card::CardLines &lines, qint64 row)
{
    // The placeholders are read from the pattern once, left to right: what a line holds is text,
    // never a placeholder, even when it looks like one ("{row}" in a nickname stays as it is).
    QString name;
    qsizetype at = 0;
    while (at < pattern.size()) {
        const qsizetype open = pattern.indexOf(QLatin1Char('{'), at);
        const qsizetype close = open < 0 ? -1 : pattern.indexOf(QLatin1Char('}'), open);
        if (open < 0 || close < 0) {
            name += pattern.mid(at);
            break;
        }
        name += pattern.mid(at, open - at);
        const QString key = pattern.mid(open + 1, close - open - 1);
        std::optional<QString> value;
        for (std::size_t i = 0; i < card::LineTable.size() && !value; ++i) {
            if (key == QString::fromUtf8(card::LineTable[i].column)
                || key.compare(QLatin1String(card::LineTable[i].englishColumn), Qt::CaseInsensitive)
                    == 0)
                value = lines[i].trimmed();
        }
        if (!value
            && (key == QStringLiteral("行号")
                || key.compare(QLatin1String("row"), Qt::CaseInsensitive) == 0))
            value = QString::number(row);
        if (value) {
            name += *value;
            at = close + 1;
        } else {
            // Not a placeholder: the brace is text, and the search goes on after it.
            name += QLatin1Char('{');
            at = open + 1;
        }
    }
    return name;
}

QString safeFileName(const QString &text, const QString &extension, int maxBytes)
{
    QString name;
    name.reserve(text.size());
    for (QChar c : text)
        name += unsafe(c) ? QLatin1Char('_') : c;
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    name = trimmedOfDotsAndSpaces(
        cutToBytes(trimmedOfDotsAndSpaces(name), maxBytes - int(suffix.toUtf8().size())));
    if (name.isEmpty())
        name = QStringLiteral("名片");
    return name + suffix;
}

QString NameBook::take(const QString &text, const QString &extension)
{
    // Room for the largest number a batch may reach.
    constexpr int NumberRoom = 16;
    QString name = safeFileName(text, extension, m_maxBytes);
    if (m_given.contains(name)) {
        const QString stem
            = safeFileName(text, {}, m_maxBytes - NumberRoom - int(extension.toUtf8().size()) - 1);
        const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
        for (qint64 number = 2;; ++number) {
            // One arg() call: a "%1" in the text is text, not a place for the number.
            name = QStringLiteral("%1 (%2)%3").arg(stem, QString::number(number), suffix);
            if (!m_given.contains(name))
                break;
        }
    }
    m_given.insert(name);
    return name;
}

} // namespace cli
