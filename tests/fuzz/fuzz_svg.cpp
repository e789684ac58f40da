// Feeds bytes through the SVG avatar's path: the sanitizer, then the renderer on what it kept,
// at a size close to the avatar box. Whatever the sanitizer writes must be taken again as it is,
// and rendering must never reach outside the document. Built with libFuzzer, AddressSanitizer
// and UBSan.

#include "confined.h"
#include "fuzzing.h"
#include "svgdecoder.h"
#include "svgsanitizer.h"
#include "textfonts.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzing::quietQt();
    fuzzing::startTextDrawing(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QByteArray> clean = imaging::sanitizeSvg(bytes);
    if (!clean)
        return 0;
    // A second pass keeps a cleaned document as it is.
    if (imaging::sanitizeSvg(*clean) != clean)
        std::abort();
    // Drawn as the helper draws it, under its filter.
    fuzzing::ConfinedThread::run([&] {
        imaging::DecodeProblem problem = imaging::DecodeProblem::None;
        const QImage image = imaging::renderSvg(*clean, QSize(48, 48), problem);
        if (!image.isNull() && image.size() != QSize(48, 48))
            std::abort();
    });
    return 0;
}
