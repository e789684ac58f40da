#pragma once

#include "picture.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <deque>

// The card is composed on every keystroke, and decoding its pictures anew each time would be
// by far the slowest part (a phone photo takes a tenth of a second). This keeps the last few
// decoded pictures, already stretched to the size they are drawn at. A picture is the same as
// one decoded anew: bytes are compared whole, and a file is known by its identity, size and
// modification time, so a file that changes is read again.
class PictureCache
{
public:
    // The picture decoded from the bytes, stretched to size (its own size when size is invalid).
    Picture fromBytes(const QByteArray &bytes, QSize size = {});
    // The picture in the file at path, stretched likewise; null when it cannot be read.
    Picture fromFile(const QString &path, QSize size = {});

private:
    struct FileStamp
    {
        QString path;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        bool operator==(const FileStamp &) const = default;
    };
    struct Entry
    {
        QByteArray bytes;
        FileStamp file;
        QSize size;
        Picture picture;
    };

    static std::optional<FileStamp> stampOf(const QString &path);
    Picture remember(Entry entry);

    static constexpr size_t capacity = 8;
    std::deque<Entry> m_entries;
};
