// Feeds bytes to the TIFF decoder: the first page's directory, then, when it declares a small
// page with small strips or tiles, the banded decode at a small drawn size.

#include "confined.h"
#include "fuzzing.h"
#include "tiffdecoder.h"

#include <chrono>
#include <cstdint>

namespace {

// What libtiff may hold for one strip or tile before the page is decoded: the planner's budget
// in the program is far larger, but a small one keeps each run short.
constexpr qint64 BufferBytes = 1 << 20;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzing::bytesOf(data, size);
    const std::optional<imaging::TiffHeader> header = imaging::readTiffHeader(bytes);
    if (!header)
        return 0;
    fuzzing::require(!header->size.isEmpty() && header->bandRows >= 1
        && header->bandRows <= header->size.height() && header->bufferBytes >= 0);
    if (!fuzzing::smallEnough(header->size) || header->bufferBytes > BufferBytes)
        return 0;
    // Decoded as the helper decodes it, under its filter.
    fuzzing::ConfinedThread::run([&] {
        imaging::DecodeProblem problem = imaging::DecodeProblem::None;
        const QImage image = imaging::decodeTiff(
            bytes, fuzzing::DrawnSize, std::chrono::milliseconds(fuzzing::DecodeMs), problem);
        fuzzing::require(image.isNull() == (problem != imaging::DecodeProblem::None));
        if (!image.isNull())
            fuzzing::require(image.format() == QImage::Format_ARGB32_Premultiplied
                && image.width() <= header->size.width()
                && image.height() <= header->size.height());
    });
    return 0;
}
