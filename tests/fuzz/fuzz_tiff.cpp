// Feeds bytes to the TIFF decoder: the first page's directory, then, when it declares a small
// page with small strips or tiles, the banded decode at a small drawn size.

#include "fuzzing.h"
#include "smallpicture.h"
#include "tiffdecoder.h"

#include <chrono>
#include <cstdint>

namespace {

// What libtiff may hold for one strip or tile before the page is decoded: the planner's budget
// in the program is far larger, but a small one keeps each run short.
constexpr qint64 BufferBytes = 1 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzing::bytesOf(data, size);
    const std::optional<imaging::TiffHeader> header = imaging::readTiffHeader(bytes);
    if (header)
        fuzzing::require(header->bandRows >= 1 && header->bandRows <= header->size.height()
            && header->bufferBytes >= 0);
    const auto decode = [&](const imaging::TiffHeader &page) {
        imaging::DecodeProblem problem = imaging::DecodeProblem::None;
        const QImage image = imaging::decodeTiff(
            bytes, fuzzing::DrawnSize, std::chrono::milliseconds(fuzzing::DecodeMs), problem);
        fuzzing::require(image.isNull() == (problem != imaging::DecodeProblem::None));
        if (!image.isNull())
            fuzzing::require(image.format() == QImage::Format_ARGB32_Premultiplied
                && image.width() <= page.size.width() && image.height() <= page.size.height());
    };
    fuzzing::decodeSmallPicture(header, decode, header && header->bufferBytes <= BufferBytes);
    return 0;
}
