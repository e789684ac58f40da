#include "animatedcard.h"

#include "avatarframes.h"
#include "cardgif.h"
#include "composition.h"
#include "drawingboard.h"
#include "files.h"
#include "picture.h"

#include <QBuffer>

namespace {

AvatarFrames avatarFrames(CardUnits &units, QSize box)
{
    const QString path = avatarFilePath(units);
    if (path.isEmpty()) {
        QBuffer builtin;
        builtin.setData(builtinAvatarBytes());
        builtin.open(QIODevice::ReadOnly);
        return readAvatarFrames(&builtin, box);
    }
    // Read as the preview reads it: a FIFO or device at the path never holds the window.
    const imaging::PictureFile file = imaging::readPictureFile(path, box);
    if (file.picture.isNull())
        return {};
    QBuffer bytes;
    bytes.setData(file.bytes);
    bytes.open(QIODevice::ReadOnly);
    return readAvatarFrames(&bytes, box);
}

} // namespace

QByteArray animatedCardGif(CardUnits &units)
{
    const QRect box = avatarBox(units);
    const AvatarFrames avatar = avatarFrames(units, box.size());
    if (avatar.frames.size() < 2) {
        return encodeCardGif({units.显示画板->image()}, {}, box);
    }

    std::vector<QImage> frames;
    frames.reserve(avatar.frames.size());
    for (const QImage &avatarFrame : avatar.frames) {
        if (!composeCard(units, &avatarFrame))
            return {};
        frames.push_back(units.合成画板->image().copy());
    }
    units.合成画板->clear();
    return encodeCardGif(frames, avatar.delaysCentiseconds, box);
}
