#pragma once

#include "animatedcard.h"
#include "avatarframes.h"

#include <QImage>
#include <QRect>
#include <vector>

namespace card {

// The card's GIF as it will show, frame by frame, for the preview to play: the frames that
// animatedCardFrames makes, in the colours the GIF gives them. Only the avatar box changes from
// frame to frame, so a frame is kept as its avatar box alone.
struct GifPlayback
{
    // The GIF's first frame, whole.
    QImage firstFrame;
    QRect avatarBox;
    // The avatar box of every frame, the first included.
    std::vector<QImage> boxFrames;
    // How long each frame shows, in milliseconds, as browsers show the GIF.
    std::vector<int> delaysMs;

    bool isAnimated() const { return boxFrames.size() >= 2; }
};

// Reads the avatar's frames within the budget and reduces them to the GIF's colours, as saving
// does: slow enough for a long animation that it belongs off the window's thread. Nothing to play
// when the avatar is still.
GifPlayback gifPlayback(const AnimatedCardSource &source, const FrameBudget &budget = {});

// How long browsers show a frame with this GIF delay: a delay of 0 or 1 hundredth is shown for
// a tenth of a second.
int shownDelayMs(int centiseconds);

} // namespace card
