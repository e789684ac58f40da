#include "avatarframes.h"

#include "decodeclock.h"
#include "formatdecoders.h"
#include "picture.h"
#include "pictureformats.h"
#include "pictureplan.h"

#include <QIODevice>
#include <QImageReader>
#include <algorithm>

namespace {

// Pixels one frame costs to decode: the larger of what the reader and the file declare.
qint64 framePixels(QSize declared, QSize screen)
{
    qint64 pixels = qint64(declared.width()) * declared.height();
    if (screen.isValid())
        pixels = std::max(pixels, qint64(screen.width()) * screen.height());
    return pixels;
}

} // namespace

AvatarFrames readAvatarFrames(QIODevice *device, QSize box, const FrameBudget &budget)
{
    AvatarFrames result;
    if (box.isEmpty())
        return result;
    // An animated WebP comes from libwebp, which draws each frame onto the whole canvas; it has
    // no frames when its decoders cannot be run.
    if (imaging::isWebp(device->peek(12))) {
        imaging::WebpFrames webp
            = imaging::webpAnimationFrames(device->readAll(), box, budget.maxFrames, budget.maxSide,
                budget.maxTotalPixels, std::chrono::milliseconds(budget.maxMilliseconds));
        result.frames = std::move(webp.frames);
        for (const int delayMs : webp.delaysMs)
            result.delaysCentiseconds.push_back(std::clamp((delayMs + 5) / 10, 0, 0xffff));
        return result;
    }
    const imaging::DecodeClock deadline(std::chrono::milliseconds(budget.maxMilliseconds));
    const QSize screen = imaging::gifScreen(device->peek(10));
    QImageReader reader(device);
    reader.setAutoTransform(true);
    // Only an animation needs its frames; a still picture is the card the preview shows.
    if (!reader.supportsAnimation())
        return result;
    const QSize declared = reader.size();
    auto tooLarge = [&](QSize size) {
        return size.width() > budget.maxSide || size.height() > budget.maxSide;
    };
    if (!declared.isValid() || tooLarge(declared) || tooLarge(screen))
        return result;

    const qint64 perFrame = framePixels(declared, screen);
    qint64 pixels = 0;
    while (int(result.frames.size()) < budget.maxFrames && !deadline.hasExpired()) {
        pixels += perFrame;
        if (pixels > budget.maxTotalPixels)
            break;
        QImage frame;
        if (!reader.read(&frame) || frame.isNull() || tooLarge(frame.size()))
            break;
        // A frame larger than anything declared counts as what it is, and ends the reading
        // when that is over the budget.
        pixels += std::max<qint64>(0, qint64(frame.width()) * frame.height() - perFrame);
        if (pixels > budget.maxTotalPixels)
            break;
        // Drawn as the still card draws its avatar, so the first frame matches the preview.
        result.frames.push_back(Picture(frame.convertToFormat(QImage::Format_ARGB32_Premultiplied))
                                    .stretched(box)
                                    .image());
        // A GIF keeps a delay in 16 bits.
        result.delaysCentiseconds.push_back(
            std::clamp((reader.nextImageDelay() + 5) / 10, 0, 0xffff));
        if (!reader.supportsAnimation() || !reader.canRead())
            break;
    }
    return result;
}
