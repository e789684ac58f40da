#include "picturecache.h"

#include <algorithm>

Picture PictureCache::fromBytes(const QByteArray &bytes, QSize size)
{
    const auto hit = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &entry) {
        return entry.path.isEmpty() && entry.size == size && entry.bytes == bytes;
    });
    if (hit != m_entries.end())
        return hit->picture;
    const Picture picture
        = size.isValid() ? imaging::loadPicture(bytes, size) : imaging::loadPicture(bytes);
    return remember({bytes, {}, {}, size, picture});
}

Picture PictureCache::fromFile(const QString &path, QSize size)
{
    // A stat by name never blocks; the file itself is opened only on a miss.
    const std::optional<sys::FileStamp> stamp = sys::stampOf(path);
    if (!stamp)
        return {};
    const auto hit = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &entry) {
        return entry.stamp == *stamp && entry.size == size && entry.path == path;
    });
    if (hit != m_entries.end())
        return hit->picture;

    imaging::PictureFile file = imaging::readPictureFile(path, size);
    // Known by the stamp of what was opened and read, which is what a later stat will see. A
    // file refused unread (too large, no regular file) is refused until it changes; a file that
    // changed while it was read may be whole next time, so that is not remembered.
    if (file.stamp)
        return remember({{}, path, *file.stamp, size, file.picture});
    if (file.problem != imaging::PictureProblem::Changing && sys::stampOf(path) == stamp)
        return remember({{}, path, *stamp, size, {}});
    return {};
}

Picture PictureCache::remember(Entry entry)
{
    Picture picture = entry.picture;
    m_entries.push_front(std::move(entry));
    if (m_entries.size() > Capacity)
        m_entries.pop_back();
    return picture;
}
