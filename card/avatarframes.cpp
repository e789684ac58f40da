#include "avatarframes.h"

#include "picture.h"
#include "webpdecoder.h"

#include <QImageReader>
#include <algorithm>

AvatarFrames readAvatarFrames(QIODevice *device, QSize box, const FrameBudget &budget)
{
    AvatarFrames result;
    if (box.isEmpty())
        return result;
    // An animated WebP comes from libwebp, which draws each frame onto the whole canvas.
    if (imaging::isWebp(device->peek(12))) {
        imaging::WebpFrames webp = imaging::readWebpFrames(
            device->readAll(), box, budget.maxFrames, budget.maxSide, budget.maxTotalPixels);
        result.frames = std::move(webp.frames);
        for (const int delayMs : webp.delaysMs)
            result.delaysCentiseconds.push_back(std::clamp((delayMs + 5) / 10, 0, 0xffff));
        return result;
    }
    QImageReader reader(device);
    reader.setAutoTransform(true);
    // Only an animation needs its frames; a still picture is the card the preview shows.
    if (!reader.supportsAnimation())
        return result;
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.width() > budget.maxSide
        || declared.height() > budget.maxSide)
        return result;

    qint64 pixels = 0;
    while (int(result.frames.size()) < budget.maxFrames) {
        pixels += qint64(declared.width()) * declared.height();
        if (pixels > budget.maxTotalPixels)
            break;
        QImage frame;
        if (!reader.read(&frame) || frame.isNull() || frame.width() > budget.maxSide
            || frame.height() > budget.maxSide)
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
