#include "picturecache.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

namespace card {

PictureCache::PictureCache()
{
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("avatar decoder"));
}

PictureCache::~PictureCache()
{
    // A decode under way still holds this cache's address in its reply.
    m_pool.clear();
    m_pool.waitForDone();
}

Picture PictureCache::fromBytes(const QByteArray &bytes, QSize size, imaging::Sizing sizing)
{
    const auto hit = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &entry) {
        return entry.path.isEmpty() && entry.size == size && entry.sizing == sizing
            && entry.bytes == bytes;
    });
    if (hit != m_entries.end())
        return hit->picture;
    const Picture picture
        = size.isValid() ? imaging::loadPicture(bytes, size, sizing) : imaging::loadPicture(bytes);
    return remember({bytes, {}, {}, size, picture, imaging::PictureProblem::None, sizing});
}

PictureCache::Lookup PictureCache::fromFile(const QString &path, QSize size, imaging::Sizing sizing)
{
    // A stat by name never blocks; the file itself is opened only on a miss, off this thread.
    const std::optional<sys::FileStamp> stamp = sys::stampOf(path);
    if (!stamp)
        return {{},
            path.isEmpty() ? imaging::PictureProblem::None : imaging::PictureProblem::NoFile,
            false};
    const auto hit = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &entry) {
        return entry.stamp == *stamp && entry.size == size && entry.sizing == sizing
            && entry.path == path;
    });
    if (hit != m_entries.end())
        return {hit->picture, hit->problem, false};
    const auto same = [&](const Pending &pending) {
        return pending.path == path && pending.size == size && pending.sizing == sizing;
    };
    if (std::any_of(m_pending.begin(), m_pending.end(), same))
        return {{}, {}, true};

    // Decodes asked for earlier that have not begun are for cards no longer wanted.
    m_pool.clear();
    std::erase_if(m_pending, [](const Pending &pending) { return !pending.started->load(); });
    auto started = std::make_shared<std::atomic<bool>>(false);
    m_pending.push_back({path, size, started, sizing});
    m_pool.start([this, path, size, sizing, stamp, started] {
        started->store(true);
        imaging::PictureFile file = imaging::readPictureFile(path, size, sizing);
        // Only the picture goes back; the file's bytes are let go here.
        file.bytes = QByteArray();
        // Known by the stamp of what was opened and read, which is what a later stat will see.
        // A file refused unread (too large, no regular file) is refused until it changes; a
        // file that changed while it was read may be whole next time: not remembered.
        std::optional<sys::FileStamp> known = file.stamp;
        if (!known && file.problem != imaging::PictureProblem::Changing
            && sys::stampOf(path) == stamp)
            known = stamp;
        QMetaObject::invokeMethod(
            this,
            [this, path, size, sizing, known, file] { finish(path, size, sizing, known, file); },
            Qt::QueuedConnection);
    });
    return {{}, {}, true};
}

void PictureCache::finish(const QString &path, QSize size, imaging::Sizing sizing,
    std::optional<sys::FileStamp> stamp, const imaging::PictureFile &file)
{
    std::erase_if(m_pending, [&](const Pending &pending) {
        return pending.path == path && pending.size == size && pending.sizing == sizing;
    });
    if (stamp)
        remember({{}, path, *stamp, size, file.picture, file.problem, sizing});
    emit pictureReady(path);
}

void PictureCache::waitUntilSettled()
{
    while (!m_pending.empty()) {
        m_pool.waitForDone();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        // A decode dropped before it began leaves nothing to wait for.
        std::erase_if(m_pending, [](const Pending &pending) { return !pending.started->load(); });
    }
}

Picture PictureCache::remember(Entry entry)
{
    Picture picture = entry.picture;
    m_entries.push_front(std::move(entry));
    if (m_entries.size() > Capacity)
        m_entries.pop_back();
    return picture;
}

} // namespace card

#include "moc_picturecache.cpp"
