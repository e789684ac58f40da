#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <cstdint>
#include <vector>

// A card's frames in a GIF's colours: one palette for all, and each frame's indices over the
// whole card, in row order.
struct IndexedCard
{
    QSize size;
    QList<QRgb> palette;
    std::vector<std::vector<std::uint8_t>> frames;
    // An entry that no pixel uses, left for the pixels a later frame leaves as they were; -1
    // when there is none.
    int transparentIndex = -1;
};

// Reduces the frames of one card, all of one size, to one palette. The card's colours outside
// the avatar box (background and text) are kept exact, the most used first, as far as the
// palette leaves room for the avatar's own colours; the rest are mapped to the nearest colour.
// The avatar box is dithered with a fixed threshold map, so what stays still in the avatar
// keeps its indices from frame to frame. Empty when there are no frames or their sizes differ.
IndexedCard reduceCard(const std::vector<QImage> &frames, QRect avatarBox);

// The card as a GIF: the frames reduced as reduceCard does, the first stored whole and each
// later one as the rectangle that changed. More than one frame loops for ever.
QByteArray encodeCardGif(
    const std::vector<QImage> &frames, const std::vector<int> &delaysCentiseconds, QRect avatarBox);
