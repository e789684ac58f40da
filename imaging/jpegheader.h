#pragma once

#include <QByteArray>
#include <optional>

namespace imaging {

// What a JPEG file's markers say about the work of decoding it, read without decoding.
struct JpegHeader
{
    int width = 0;
    int height = 0;
    bool progressive = false;
    int components = 0;
    // Blocks of 8 × 8 coefficients over all components: a progressive decode keeps them all.
    qint64 coefficientBlocks = 0;
    // Each scan is a pass over the image; a file may repeat scans to cost time.
    int scans = 0;
    // The end-of-image marker was reached: a file cut short decodes with its missing rows grey.
    bool complete = false;
};

// Walks the markers up to the end of the image; nothing when the file is no JPEG or its frame
// header is missing or malformed.
std::optional<JpegHeader> readJpegHeader(const QByteArray &bytes);

} // namespace imaging
