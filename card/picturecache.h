#pragma once

#include "files.h"
#include "picture.h"

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <deque>
#include <memory>
#include <vector>

namespace card {

// The card is composed on every keystroke, and decoding its pictures anew each time would be
// by far the slowest part. This keeps the last few decoded pictures, already stretched to the
// size they are drawn at, and the files that could not be decoded, so a file that is refused
// costs its decode once, not on every keystroke. A picture is the same as one decoded anew:
// bytes are compared whole, and a file is known by its identity, size and modification time,
// so a file that changes is read again.
//
// A file is read and decoded on a thread of its own, never on the window's: a lookup that
// misses starts that and says the picture is pending; pictureReady tells when it is known.
class PictureCache : public QObject
{
    Q_OBJECT

public:
    PictureCache();
    ~PictureCache() override;

    // The picture decoded from the bytes, stretched to size (its own size when size is
    // invalid), decoded here and now: for the program's own pictures.
    // Sizing::Cover keeps the picture's shape instead (imaging::decodeCovering), for an avatar
    // that is cropped to its box.
    Picture fromBytes(const QByteArray &bytes, QSize size = {},
        imaging::Sizing sizing = imaging::Sizing::Stretch);

    struct Lookup
    {
        // Null while pending or when the file gives no picture.
        Picture picture;
        // Why there is no picture, once that is known.
        imaging::PictureProblem problem = imaging::PictureProblem::None;
        bool pending = false;
    };
    // The picture in the file at path, stretched likewise, if it is known; otherwise its
    // decode is started (a decode asked for earlier and not yet begun is dropped: only the
    // latest card matters) and the lookup is pending.
    Lookup fromFile(
        const QString &path, QSize size = {}, imaging::Sizing sizing = imaging::Sizing::Stretch);

    bool hasPending() const { return !m_pending.empty(); }
    // Blocks until every decode started has ended and its result is in: for tests and
    // measurements only, never for the window.
    void waitUntilSettled();

signals:
    // A decode of the file at path has ended; a lookup now finds its picture or its problem.
    void pictureReady(const QString &path);

private:
    struct Entry
    {
        QByteArray bytes;
        QString path;
        sys::FileStamp stamp;
        QSize size;
        Picture picture;
        imaging::PictureProblem problem = imaging::PictureProblem::None;
        imaging::Sizing sizing = imaging::Sizing::Stretch;
    };
    struct Pending
    {
        QString path;
        QSize size;
        std::shared_ptr<std::atomic<bool>> started;
        imaging::Sizing sizing = imaging::Sizing::Stretch;
    };

    Picture remember(Entry entry);
    void finish(const QString &path, QSize size, imaging::Sizing sizing,
        std::optional<sys::FileStamp> stamp, const imaging::PictureFile &file);

    static constexpr size_t Capacity = 8;
    std::deque<Entry> m_entries;
    std::vector<Pending> m_pending;
    // One thread: decodes run one after another, the newest wanted first.
    QThreadPool m_pool;
};

} // namespace card
