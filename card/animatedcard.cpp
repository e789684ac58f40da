#include "animatedcard.h"

#include "cardexport.h"
#include "cardrenderer.h"
#include "files.h"
#include "picture.h"
#include "pictureformats.h"

#include <QBuffer>
#include <QPainter>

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

} // namespace

AvatarFrames animatedCardFrames(const AnimatedCardSource &source, const FrameBudget &budget)
{
    AvatarFrames card;
    AvatarFrames avatar;
    if (!source.withoutAvatar.isNull())
        avatar = avatarFrames(source.avatarPath, source.avatarBox.size(), budget);
    if (avatar.frames.size() < 2) {
        card.frames.push_back(source.card);
        return card;
    }
    // The text lines keep clear of the avatar box, so drawing the avatar last draws the card
    // that the preview draws with the avatar first.
    for (const QImage &avatarFrame : avatar.frames) {
        QImage frame = source.withoutAvatar.copy();
        QPainter painter(&frame);
        painter.drawImage(source.avatarBox.topLeft(), avatarFrame);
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
