#include "jpegheader.h"

#include <algorithm>

namespace imaging {

namespace {

int be16(const QByteArray &bytes, qsizetype at)
{
    return (quint8(bytes[at]) << 8) | quint8(bytes[at + 1]);
}

bool isStartOfFrame(int marker)
{
    // 0xC4 (DHT), 0xC8 (JPG) and 0xCC (DAC) share the range but are no frames.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool readFrame(const QByteArray &bytes, qsizetype at, int length, int marker, JpegHeader &header)
{
    if (length < 8)
        return false;
    header.height = be16(bytes, at + 3);
    header.width = be16(bytes, at + 5);
    header.components = quint8(bytes[at + 7]);
    // 0xC2, 0xC6, 0xCA, 0xCE are the progressive frames.
    header.progressive = (marker & 0x3) == 2;
    if (header.width <= 0 || header.height <= 0 || header.components <= 0
        || length < 8 + 3 * header.components)
        return false;
    int maxH = 1, maxV = 1;
    for (int c = 0; c < header.components; ++c) {
        const int sampling = quint8(bytes[at + 9 + 3 * c]);
        maxH = std::max(maxH, sampling >> 4);
        maxV = std::max(maxV, sampling & 0xF);
    }
    header.coefficientBlocks = 0;
    for (int c = 0; c < header.components; ++c) {
        const int sampling = quint8(bytes[at + 9 + 3 * c]);
        const int h = std::max(1, sampling >> 4), v = std::max(1, sampling & 0xF);
        // Rounded up to whole MCUs, as the decoder allocates them.
        const qint64 mcusAcross = (header.width + 8 * maxH - 1) / (8 * maxH);
        const qint64 mcusDown = (header.height + 8 * maxV - 1) / (8 * maxV);
        header.coefficientBlocks += mcusAcross * h * mcusDown * v;
    }
    return true;
}

} // namespace

std::optional<JpegHeader> readJpegHeader(const QByteArray &bytes)
{
    if (bytes.size() < 4 || quint8(bytes[0]) != 0xFF || quint8(bytes[1]) != 0xD8)
        return std::nullopt;
    JpegHeader header;
    bool haveFrame = false;
    qsizetype at = 2;
    const qsizetype end = bytes.size();
    while (at + 1 < end) {
        if (quint8(bytes[at]) != 0xFF) {
            ++at; // Entropy-coded data or padding: look for the next marker.
            continue;
        }
        const int marker = quint8(bytes[at + 1]);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        at += 2;
        // Stuffed zero, restart markers and TEM stand alone inside or between scans.
        if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;
        if (marker == 0xD9)
            break;
        if (at + 2 > end)
            break;
        const int length = be16(bytes, at);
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
