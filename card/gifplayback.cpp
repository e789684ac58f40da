/*
 * Replays the card's animated GIF for the preview. The frames are first reduced to GIF colours as
 * saving does, then laid one over another into a single RGB32 image the way a decoder shows them.
 * The result keeps frame 0 whole and only the avatar box of every frame, each with its shown
 * delay.
 */
#include "gifplayback.h"

#include "cardgif.h"

namespace card {

GifPlayback gifPlayback(const AnimatedCardSource &source, const FrameBudget &budget)
{
    GifPlayback playback;
    const AvatarFrames card = animatedCardFrames(source, budget);
    // Fewer than two frames is a still avatar: the playback stays empty and isAnimated is false.
    if (card.frames.size() < 2)
        return playback;
    const IndexedCard indexed = reduceCard(card.frames, source.avatarBox);
    const QSize size = indexed.size;
    // The box is clipped to the card, so the copies below stay inside the image.
    const QRect box = source.avatarBox.intersected(QRect(QPoint(0, 0), size));
    if (indexed.frames.size() < 2 || box.isEmpty())
        return playback;

    // Each frame as a GIF decoder shows it: a transparent entry keeps what the frame before
    // showed.
    QImage shown(size, QImage::Format_RGB32);
    for (std::size_t f = 0; f < indexed.frames.size(); ++f) {
        const IndexedFrame &frame = indexed.frames[f];
        // The first frame is stored whole; the later ones change inside the box only.
        const QRect area = f == 0 ? shown.rect() : box;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(shown.scanLine(y));
            const std::uint8_t *indices = frame.indices.data() + std::size_t(y) * size.width();
            for (int x = area.left(); x <= area.right(); ++x) {
                const int index = indices[x];
                // A transparent or out-of-palette index leaves the pixel the earlier frame showed.
                // The alpha is forced opaque.
                if (index != frame.transparentIndex && index < indexed.palette.size())
                    row[x] = 0xff000000u | indexed.palette[index];
            }
        }
        if (f == 0)
            playback.firstFrame = shown.copy();
        playback.boxFrames.push_back(shown.copy(box));
        // A frame with no delay counts as 0, which shows for 100 ms.
        const int delay = f < card.delaysCentiseconds.size() ? card.delaysCentiseconds[f] : 0;
        playback.delaysMs.push_back(shownDelayMs(delay));
    }
    playback.avatarBox = box;
    return playback;
}

int shownDelayMs(int centiseconds)
{
    // Example: 0 or 1 gives 100 ms, and 5 gives 50 ms.
    return centiseconds <= 1 ? 100 : centiseconds * 10;
}

} // namespace card
