#pragma once

#include <QByteArray>
#include <QList>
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

// One frame covering the whole picture.
struct GifFrame
{
    std::vector<std::uint8_t> indices;
    std::optional<GifFrameControl> control;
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

// Encodes as GIF89a with giflib; empty on failure.
QByteArray encodeGif(const GifPicture &picture);

} // namespace imaging
