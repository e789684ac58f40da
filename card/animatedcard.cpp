#include "animatedcard.h"

#include "cardexport.h"
#include "cardrenderer.h"
#include "coveringpicture.h"
#include "files.h"
#include "picture.h"
#include "pictureformats.h"

#include <QBuffer>
#include <QPainter>
#include <cmath>

namespace card {

namespace {

bool mayBeAnimated(const QByteArray &bytes)
{
    return bytes.startsWith("GIF8") || imaging::isWebp(bytes.left(12));
}

// The avatar's frames when it is an animation; none for a still picture, whose card is the one
// the preview shows already: a photo is not decoded again only to be dropped.
AvatarFrames avatarFrames(const QString &path, QSize box, const FrameBudget &budget)
{
    QBuffer bytes;
    if (path.isEmpty()) {
        bytes.setData(builtinAvatarBytes());
    } else {
        // Read as the preview reads it: a FIFO or device at the path never holds the window.
        const std::optional<sys::FileContents> file
            = sys::readRegularFile(path, imaging::PictureFileLimit);
        if (!file || !mayBeAnimated(file->bytes))
            return {};
        bytes.setData(file->bytes);
    }
    bytes.open(QIODevice::ReadOnly);
    return readAvatarFrames(&bytes, box, budget);
}

// The size each avatar frame is read at: the box, or for a cropped avatar the shape of its
// picture, just covering what the box shows at the framing's zoom.
QSize avatarFrameSize(const AnimatedCardSource &source)
{
    const QSize box = source.avatarBox.size();
    if (source.framing.fit != AvatarFit::Crop || source.avatarPictureSize.isEmpty())
        return box;
    const double zoom = clampedFraming(source.framing).zoom;
    const QSize cover(int(std::ceil(box.width() * zoom)), int(std::ceil(box.height() * zoom)));
    return imaging::coveringSize(source.avatarPictureSize, cover);
}

} // namespace

AvatarFrames animatedCardFrames(const AnimatedCardSource &source, const FrameBudget &budget)
{
    AvatarFrames card;
    AvatarFrames avatar;
    if (!source.withoutAvatar.isNull())
        avatar = avatarFrames(source.avatarPath, avatarFrameSize(source), budget);
    if (avatar.frames.size() < 2) {
        card.frames.push_back(source.card);
        return card;
    }
    // The text lines keep clear of the avatar box, so drawing the avatar last draws the card
    // that the preview draws with the avatar first.
    for (const QImage &avatarFrame : avatar.frames) {
        QImage frame = source.withoutAvatar.copy();
        QPainter painter(&frame);
        drawFramedAvatar(painter, source.avatarBox, avatarFrame, source.framing);
        painter.end();
        card.frames.push_back(std::move(frame));
    }
    card.delaysCentiseconds = std::move(avatar.delaysCentiseconds);
    return card;
}

QByteArray animatedCardGif(const AnimatedCardSource &source)
{
    return encodeAnimatedCard(animatedCardFrames(source), source.avatarBox);
}

} // namespace card
