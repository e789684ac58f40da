#include "filenames.h"

#include <array>

namespace cli {

namespace {

struct Field
{
    const char *chinese;
    const char *english;
};
constexpr std::array<Field, 5> Fields {{{"论坛昵称", "nickname"}, {"论坛名称", "forum"},
    {"论坛职位", "position"}, {"联系QQ", "qq"}, {"个性签名", "signature"}}};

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

QString fillNamePattern(const QString &pattern, const CardLines &lines, qint64 row)
{
    QString name = pattern;
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        const QString value = lines[i].trimmed();
        name.replace(
            QLatin1Char('{') + QString::fromUtf8(Fields[i].chinese) + QLatin1Char('}'), value);
        name.replace(QLatin1Char('{') + QLatin1String(Fields[i].english) + QLatin1Char('}'), value,
            Qt::CaseInsensitive);
    }
    const QString number = QString::number(row);
    name.replace(QStringLiteral("{行号}"), number);
    name.replace(QStringLiteral("{row}"), number, Qt::CaseInsensitive);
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
