#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <vector>

// One picture of a card as a GIF: the frames, all of the card's size, share one palette. The
// card's colours outside the avatar box (background and text) are kept exact, the most used
// first, as far as the palette leaves room for the avatar's own colours; the rest are mapped to
// the nearest colour. More than one frame loops for ever.
QByteArray encodeCardGif(
    const std::vector<QImage> &frames, const std::vector<int> &delaysCentiseconds, QRect avatarBox);
