#include "animatedcard.h"

#include "cardgif.h"
#include "composition.h"
#include "drawingboard.h"
#include "files.h"
#include "picture.h"

#include <QBuffer>
#include <QPainter>

namespace {

AvatarFrames avatarFrames(const QString &path, QSize box, const FrameBudget &budget)
{
    QBuffer bytes;
    if (path.isEmpty()) {
        bytes.setData(builtinAvatarBytes());
    } else {
        // Read as the preview reads it: a FIFO or device at the path never holds the window.
        const imaging::PictureFile file = imaging::readPictureFile(path, box);
        if (file.picture.isNull())
            return {};
        bytes.setData(file.bytes);
    }
    bytes.open(QIODevice::ReadOnly);
    return readAvatarFrames(&bytes, box, budget);
}

} // namespace

AnimatedCardSource animatedCardSource(CardUnits &units)
{
    AnimatedCardSource source;
    source.card = units.显示画板->image().copy();
    source.avatarBox = avatarBox(units);
    if (source.avatarBox.isEmpty())
        return source;
    source.avatarPath = units.shownAvatarPath;
    // A clear avatar frame draws nothing over the background.
    QImage clear(source.avatarBox.size(), QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    if (composeCard(units, &clear))
        source.withoutAvatar = units.合成画板->image().copy();
    units.合成画板->clear();
    return source;
}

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
    const AvatarFrames card = animatedCardFrames(source);
    return encodeCardGif(card.frames, card.delaysCentiseconds, source.avatarBox);
}

QByteArray animatedCardGif(CardUnits &units)
{
    return animatedCardGif(animatedCardSource(units));
}
