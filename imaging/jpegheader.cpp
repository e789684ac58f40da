#include "jpegheader.h"

#include "bytereader.h"

#include <algorithm>

namespace imaging {

namespace {

bool isStartOfFrame(int marker)
{
    // 0xC4 (DHT), 0xC8 (JPG) and 0xCC (DAC) share the range but are no frames.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool readFrame(const ByteReader &bytes, qsizetype at, int length, int marker, JpegHeader &header)
{
    if (length < 8)
        return false;
    header.height = int(bytes.be16(at + 3));
    header.width = int(bytes.be16(at + 5));
    header.components = int(bytes.u8(at + 7));
    // 0xC2, 0xC6, 0xCA, 0xCE are the progressive frames.
    header.progressive = (marker & 0x3) == 2;
    if (header.width <= 0 || header.height <= 0 || header.components <= 0
        || length < 8 + 3 * header.components)
        return false;
    int maxH = 1, maxV = 1;
    for (int c = 0; c < header.components; ++c) {
        const int sampling = int(bytes.u8(at + 9 + 3 * c));
        maxH = std::max(maxH, sampling >> 4);
        maxV = std::max(maxV, sampling & 0xF);
    }
    header.coefficientBlocks = 0;
    for (int c = 0; c < header.components; ++c) {
        const int sampling = int(bytes.u8(at + 9 + 3 * c));
        const int h = std::max(1, sampling >> 4), v = std::max(1, sampling & 0xF);
        // Rounded up to whole MCUs, as the decoder allocates them.
        const qint64 mcusAcross = (header.width + 8 * maxH - 1) / (8 * maxH);
        const qint64 mcusDown = (header.height + 8 * maxV - 1) / (8 * maxV);
        header.coefficientBlocks += mcusAcross * h * mcusDown * v;
    }
    return true;
}

} // namespace

std::optional<JpegHeader> readJpegHeader(const QByteArray &file)
{
    const ByteReader bytes(file);
    if (bytes.size() < 4 || bytes.u8(0) != 0xFF || bytes.u8(1) != 0xD8)
        return std::nullopt;
    JpegHeader header;
    bool haveFrame = false;
    qsizetype at = 2;
    const qsizetype end = bytes.size();
    while (at + 1 < end) {
        if (bytes.u8(at) != 0xFF) {
            ++at; // Entropy-coded data or padding: look for the next marker.
            continue;
        }
        const int marker = int(bytes.u8(at + 1));
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        at += 2;
        // Stuffed zero, restart markers and TEM stand alone inside or between scans.
        if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;
        if (marker == 0xD9) {
            header.complete = true;
            break;
        }
        if (at + 2 > end)
            break;
        const int length = int(bytes.be16(at));
        if (length < 2 || at + length > end)
            break;
        if (isStartOfFrame(marker) && !haveFrame) {
            if (!readFrame(bytes, at, length, marker, header))
                return std::nullopt;
            haveFrame = true;
        } else if (marker == 0xDA) {
            ++header.scans;
        }
        at += length;
    }
    if (!haveFrame)
        return std::nullopt;
    return header;
}

} // namespace imaging
