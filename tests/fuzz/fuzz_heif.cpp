// Feeds bytes to the HEIC and AVIF decoder: the container's header, then, when it declares a
// small picture, the decode at a small drawn size. A file whose coded picture is larger than
// its declared size is the one to find: the decoder is bounded by the declared size only.

#include "fuzzing.h"
#include "heifdecoder.h"
#include "smallpicture.h"

#include <cstdint>
#include <sched.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::quietQt();
    // The AV1 and HEVC decoders start a thread for each core they see on every picture, which
    // costs more than decoding a small one; seeing one core, they decode in the calling thread.
    // The fuzzer runs one input at a time anyway.
    const int core = sched_getcpu();
    if (core >= 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        sched_setaffinity(0, sizeof(one), &one);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzing::bytesOf(data, size);
    fuzzing::decodeSmallPicture(imaging::readHeifHeader(bytes), [&](const imaging::HeifHeader &) {
        imaging::DecodeProblem problem = imaging::DecodeProblem::None;
        const QImage image = imaging::decodeHeif(bytes, fuzzing::DrawnSize, problem);
        fuzzing::require(image.isNull() == (problem != imaging::DecodeProblem::None));
        if (!image.isNull())
            fuzzing::require(image.format() == QImage::Format_ARGB32_Premultiplied);
    });
    return 0;
}
