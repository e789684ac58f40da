#pragma once

#include "avatarframes.h"
#include "avatarframing.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

namespace card {

// What the card's GIF is made from, taken from the window on the window's thread. Making the
// GIF from it touches nothing of the window, so it can be done on another thread.
struct AnimatedCardSource
{
    // The card the preview shows: the GIF's one frame when the avatar is not animated.
    QImage card;
    // The same card with nothing in the avatar box: the background and the text lines.
    QImage withoutAvatar;
    QRect avatarBox;
    // The avatar's file, or empty for the built-in avatar.
    QString avatarPath;
    // Each frame is framed as the card's avatar is; a cropped one takes the shape of the
    // avatar's picture on the card, whose size this is.
    AvatarFraming framing;
    QSize avatarPictureSize;
};

// The card with each frame of an animated avatar, composed as the preview composes it, with the
// frame's delay; the card as the preview shows it when the avatar is not animated.
AvatarFrames animatedCardFrames(const AnimatedCardSource &source, const FrameBudget &budget = {});

// The card as a GIF file: animatedCardFrames encoded. Reads the avatar's file within the frame
// budget, so it is bounded in time and memory whatever the file holds.
QByteArray animatedCardGif(const AnimatedCardSource &source);

} // namespace card
