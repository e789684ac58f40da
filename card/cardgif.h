#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <cstdint>
#include <vector>

namespace card {

// One frame of a card in a GIF's colours: its indices over the whole card, in row order.
struct IndexedFrame
{
    std::vector<std::uint8_t> indices;
    // The entry that stands for "as the frame before showed it"; -1 in the first frame.
    int transparentIndex = -1;
};

// A card's frames in a GIF's colours, all in one palette. The first frame is the whole card;
// each later one gives only the pixels whose colour changed and leaves the rest transparent,
// so what stays still on the card keeps the colour it was shown in.
struct IndexedCard
{
    QSize size;
    QList<QRgb> palette;
    std::vector<IndexedFrame> frames;
};

// Reduces the frames of one card, all of one size. The card's colours outside the avatar box
// (background and text) are kept exact, but for those that a close colour can stand in for at
// little cost (a step of a gradient, a rare shade of an edge) as far as the card around the
// avatar stays within a small error; the entries that frees go to the avatar, made for the
// avatar box of every frame. An animated card keeps the last entry for the transparent one.
// The avatar box's smooth areas are dithered with a fixed threshold map. Empty when there are
// no frames or their sizes differ.
IndexedCard reduceCard(const std::vector<QImage> &frames, QRect avatarBox);

// The card as a GIF: the frames reduced as reduceCard does, the first stored whole and each
// later one as the rectangle that changed, in the one colour table of the file. More than one
// frame loops for ever.
QByteArray encodeCardGif(
    const std::vector<QImage> &frames, const std::vector<int> &delaysCentiseconds, QRect avatarBox);

} // namespace card
