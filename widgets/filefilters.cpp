/*
 * Reads the "description|patterns|…" list by splitting it on '|', taking each even part as a
 * description and the part after it as that entry's patterns. A trailing description with no
 * patterns after it is dropped. Each function splits the list anew, so they share no state.
 */
#include "filefilters.h"

namespace widgets {

QString qtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        // Qt separates an entry's patterns with blanks, so "A|*.a;*.b|B|*.c" gives "A (*.a *.b);;B
        // (*.c)".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns);
    }
    return entries.join(QStringLiteral(";;"));
}

QList<QStringList> filterPatterns(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QList<QStringList> patterns;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        patterns << parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return patterns;
}

int entryIndex(const QString &filter, const QString &description)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts.at(i) == description)
            return int(i / 2);
    }
    return -1;
}

QString entryExtension(const QString &filter, int index)
{
    const QList<QStringList> patterns = filterPatterns(filter);
    if (index < 0 || index >= patterns.size() || patterns.at(index).isEmpty())
        return {};
    const QString &first = patterns.at(index).constFirst();
    // Only a plain "*.ext" counts. "*.bmp" gives "bmp", while "*", "*.", "*.*" and "*.b?p" give
    // empty.
    if (!first.startsWith(QStringLiteral("*.")) || first.size() < 3
        || first.indexOf(QLatin1Char('*'), 1) >= 0 || first.contains(QLatin1Char('?')))
        return {};
    return first.mid(2);
}

} // namespace widgets
