#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QRgb>
#include <cstdint>
#include <optional>
#include <vector>

namespace imaging {

// Graphics control of one frame, in the GIF's own units.
struct GifFrameControl
{
    int delayCentiseconds = 0;
    int disposal = 0;
    int transparentIndex = -1;
};

// One frame: its indices in row order over its area of the picture.
struct GifFrame
{
    std::vector<std::uint8_t> indices;
    std::optional<GifFrameControl> control;
    // Where the frame sits on the picture; an empty area covers the whole picture.
    QRect area;
};

struct GifPicture
{
    int width = 0;
    int height = 0;
    // Always written as a full 256-entry global colour table.
    QList<QRgb> palette;
    std::vector<GifFrame> frames;
    // Adds the NETSCAPE2.0 block; 0 plays forever.
    std::optional<int> loopCount;
};

// Encodes as GIF89a with giflib; empty on failure, also for a frame whose area leaves the
// picture or does not match its count of indices.
QByteArray encodeGif(const GifPicture &picture);

} // namespace imaging
