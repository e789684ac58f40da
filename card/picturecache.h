#pragma once

#include "files.h"
#include "picture.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <deque>

// The card is composed on every keystroke, and decoding its pictures anew each time would be
// by far the slowest part. This keeps the last few decoded pictures, already stretched to the
// size they are drawn at, and the files that could not be decoded, so a file that is refused
// costs its decode once, not on every keystroke. A picture is the same as one decoded anew:
// bytes are compared whole, and a file is known by its identity, size and modification time,
// so a file that changes is read again.
class PictureCache
{
public:
    // The picture decoded from the bytes, stretched to size (its own size when size is invalid).
    Picture fromBytes(const QByteArray &bytes, QSize size = {});
    // The picture in the file at path, stretched likewise; null when it cannot be read.
    Picture fromFile(const QString &path, QSize size = {});

private:
    struct Entry
    {
        QByteArray bytes;
        QString path;
        sys::FileStamp stamp;
        QSize size;
        Picture picture;
    };

    Picture remember(Entry entry);

    static constexpr size_t Capacity = 8;
    std::deque<Entry> m_entries;
};
