#include "picturecache.h"

#include <QFile>
#include <algorithm>
#include <sys/stat.h>

namespace {
Picture sized(const Picture &picture, QSize size)
{
    return size.isValid() ? picture.stretched(size) : picture;
}
} // namespace

Picture PictureCache::fromBytes(const QByteArray &bytes, QSize size)
{
    const auto hit = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &entry) {
        return entry.file.path.isEmpty() && entry.size == size && entry.bytes == bytes;
    });
    if (hit != m_entries.end())
        return hit->picture;
    return remember({bytes, {}, size, sized(runtime::loadPicture(bytes), size)});
}

Picture PictureCache::fromFile(const QString &path, QSize size)
{
    const std::optional<FileStamp> stamp = stampOf(path);
    if (!stamp)
        return {};
    const auto hit = std::find_if(m_entries.begin(), m_entries.end(),
        [&](const Entry &entry) { return entry.file == *stamp && entry.size == size; });
    if (hit != m_entries.end())
        return hit->picture;
    Picture picture = sized(runtime::loadPictureFile(path), size);
    // A file that changed while it was read may be half written: read it again next time.
    if (stampOf(path) != stamp)
        return picture;
    return remember({{}, *stamp, size, std::move(picture)});
}

std::optional<PictureCache::FileStamp> PictureCache::stampOf(const QString &path)
{
    struct stat info
    {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileStamp {path, quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
        qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

Picture PictureCache::remember(Entry entry)
{
    Picture picture = entry.picture;
    m_entries.push_front(std::move(entry));
    if (m_entries.size() > capacity)
        m_entries.pop_back();
    return picture;
}
