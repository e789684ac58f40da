#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The file dialogs' entry lists, written as "description|patterns|description|patterns", the
// patterns of one entry separated by ';'.
namespace widgets {
// Qt's filter string for an entry list such as "图片文件(*.bmp;*.jpg)|*.bmp;*.jpg".
QString qtNameFilters(const QString &filter);
// The patterns of each entry of such a list, e.g. {{"*.bmp", "*.jpg"}}.
QList<QStringList> filterPatterns(const QString &filter);
// The index of the entry with this description (counted from 0), or -1 when there is none.
int entryIndex(const QString &filter, const QString &description);
// The extension that the entry's first pattern names ("bmp" for "*.bmp"), or empty for "*".
QString entryExtension(const QString &filter, int index);

} // namespace widgets
