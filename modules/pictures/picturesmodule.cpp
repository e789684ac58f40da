/*
 * Collects the WebP, HEIF, TIFF and SVG functions into one table for setFormatDecoders to install.
 */
#include "picturesmodule.h"

#include "heifdecoder.h"
#include "svgdecoder.h"
#include "tiffdecoder.h"
#include "webpdecoder.h"

namespace imaging {

const FormatDecoders *rarerFormatDecoders()
{
    // Built once on first call; the returned pointer stays valid afterwards.
    static const FormatDecoders decoders {
        .readWebpHeader = readWebpHeader,
        .decodeWebp = decodeWebp,
        .readWebpFrames = readWebpFrames,
        .readHeifHeader = readHeifHeader,
        .decodeHeif = decodeHeif,
        .readTiffHeader = readTiffHeader,
        .decodeTiff = decodeTiff,
        .renderSvg = renderSvg,
    };
    return &decoders;
}

} // namespace imaging
