#pragma once

#include "cardrenderer.h"

#include <QSet>
#include <QString>

namespace cli {

// The name pattern's fields: {论坛昵称} {论坛名称} {论坛职位} {联系QQ} {个性签名}, or the English
// {nickname} {forum} {position} {qq} {signature}, and {行号} / {row}, the row's number.
QString fillNamePattern(const QString &pattern, const card::CardLines &lines, qint64 row);

// The text made safe as one file name in the output folder: no separator, no control or
// invisible formatting character, no leading or trailing dot or space (so never "." nor ".."
// nor a hidden file), at most maxBytes in UTF-8 with the extension; "名片" when nothing is left.
QString safeFileName(const QString &text, const QString &extension, int maxBytes = 255);

// The names a batch has given out: a name already given is numbered, "名 (2).png" and on, so
// that two rows never write one file. Case is compared as the file system does: exactly.
class NameBook
{
public:
    explicit NameBook(int maxBytes = 255)
        : m_maxBytes(maxBytes)
    { }
    // A name from the text not given out before, and keeps it.
    QString take(const QString &text, const QString &extension);

private:
    int m_maxBytes;
    QSet<QString> m_given;
};

} // namespace cli
