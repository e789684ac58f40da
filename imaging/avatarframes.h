#pragma once

#include <QImage>
#include <QSize>
#include <vector>

class QIODevice;

// An avatar's frames as the card draws them: each already stretched to the avatar box.
struct AvatarFrames
{
    std::vector<QImage> frames;
    // How long each frame shows, in hundredths of a second as a GIF counts them.
    std::vector<int> delaysCentiseconds;
};

// Limits on reading an animated picture from a file the user named: it cannot take long nor
// much memory, whatever its header declares.
struct FrameBudget
{
    int maxFrames = 100;
    // Largest width and height a frame may declare.
    int maxSide = 4096;
    // Pixels decoded over all frames together. Each frame counts as what the decoder really
    // makes of it: a GIF's frame comes back as its whole logical screen, however small the
    // frame itself says it is.
    qint64 maxTotalPixels = 32LL * 1024 * 1024;
    // Time for reading the frames, in the reading thread's processor time (DecodeClock); no
    // frame is begun after it has passed.
    int maxMilliseconds = 3000;
};

// Reads the picture's frames, stretched to box, stopping at the budget or the first frame that
// fails. A picture whose first frame cannot be read gives no frames.
AvatarFrames readAvatarFrames(QIODevice *device, QSize box, const FrameBudget &budget = {});
