/*
 * Holds one process-wide decoder table, published with release and read with acquire, so a table
 * filled in before setFormatDecoders is seen whole by any thread. webpAnimationFrames prefers that
 * table and otherwise asks the helper.
 */
#include "formatdecoders.h"

#include "helperdecoding.h"

#include <atomic>

namespace imaging {

namespace {

std::atomic<const FormatDecoders *> installed {nullptr};

} // namespace

const FormatDecoders *formatDecoders()
{
    return installed.load(std::memory_order_acquire);
}

void setFormatDecoders(const FormatDecoders *decoders)
{
    installed.store(decoders, std::memory_order_release);
}

WebpFrames webpAnimationFrames(const QByteArray &bytes, QSize box, int maxFrames, int maxSide,
    qint64 maxTotalPixels, std::chrono::milliseconds time)
{
    if (const FormatDecoders *decoders = formatDecoders())
        return decoders->readWebpFrames(bytes, box, maxFrames, maxSide, maxTotalPixels);
    // With no table installed, the frames come from the helper process, the only path that uses
    // the time limit.
    return webpFramesInHelper(bytes, box, maxFrames, maxSide, maxTotalPixels, time);
}

} // namespace imaging
