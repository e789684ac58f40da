// Feeds bytes to the WebP decoder: the header, then, when it declares a small picture, the
// still decode at a small size and, for an animation, its first frames within a small budget.

#include "fuzzing.h"
#include "smallpicture.h"
#include "webpdecoder.h"

#include <chrono>
#include <cstdint>

namespace {

// Frames read from an animation, and the canvas pixels they may take together: enough for the
// first frame, the later ones and their disposal.
constexpr int AnimationFrames = 4;
constexpr qint64 AnimationPixels = 4 * fuzzing::DecodedPixels;
constexpr int LargestCanvasSide = 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzing::bytesOf(data, size);
    fuzzing::decodeSmallPicture(
        imaging::readWebpHeader(bytes), [&](const imaging::WebpHeader &header) {
            // Scaled down while decoding, never up, as the program asks.
            const QSize decodedSize = fuzzing::DrawnSize.boundedTo(header.size);
            imaging::DecodeProblem problem = imaging::DecodeProblem::None;
            const QImage still = imaging::decodeWebp(
                bytes, decodedSize, std::chrono::milliseconds(fuzzing::DecodeMs), problem);
            if (!still.isNull())
                fuzzing::require(
                    still.size() == decodedSize && problem == imaging::DecodeProblem::None);
            if (!header.animated)
                return;
            const imaging::WebpFrames frames = imaging::readWebpFrames(
                bytes, fuzzing::DrawnSize, AnimationFrames, LargestCanvasSide, AnimationPixels);
            fuzzing::require(frames.frames.size() == frames.delaysMs.size()
                && frames.frames.size() <= size_t(AnimationFrames));
            for (size_t i = 0; i < frames.frames.size(); ++i)
                fuzzing::require(
                    frames.frames[i].size() == fuzzing::DrawnSize && frames.delaysMs[i] >= 0);
        });
    return 0;
}
