#include "heifdecoder.h"
#include "picturemodule.h"
#include "svgdecoder.h"
#include "tiffdecoder.h"
#include "webpdecoder.h"

extern "C" Q_DECL_EXPORT const imaging::FormatDecoders *namecard_pictures_module()
{
    static const imaging::FormatDecoders decoders {
        .readWebpHeader = imaging::readWebpHeader,
        .decodeWebp = imaging::decodeWebp,
        .readWebpFrames = imaging::readWebpFrames,
        .readHeifHeader = imaging::readHeifHeader,
        .decodeHeif = imaging::decodeHeif,
        .readTiffHeader = imaging::readTiffHeader,
        .decodeTiff = imaging::decodeTiff,
        .renderSvg = imaging::renderSvg,
    };
    return &decoders;
}
