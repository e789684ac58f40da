/*
 * Writes a single 32 × 32, 16-colour icon file: the directory, one entry, a bitmap info header,
 * the palette, a 4-bit colour bitmap and a 1-bit mask. The small put helpers append header fields
 * in little-endian order. One bottom-up pass over the rows maps each opaque pixel to its nearest
 * palette index and records each transparent pixel as a mask bit.
 */
#include "icowriter.h"

#include "quantizer.h"

#include <QtEndian>

namespace pictures {

namespace {

constexpr int Side = 32;
constexpr int Colours = 16;
// Two 4-bit indices share a byte, so a 32-pixel row takes 16 bytes, which is already a whole
// number of 32-bit words and needs no padding.
constexpr int XorRowBytes = Side / 2;
// Each mask row is padded to a whole 32-bit word.
constexpr int AndRowBytes = 4;

void putU8(QByteArray &out, int value)
{
    // Only the low byte is kept, so Side (32) and Colours (16) fit, but 256 would be written as 0.
    out.append(char(value & 0xff));
}

void putU16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void putU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

QByteArray encodeIcon(const QImage &picture, const QList<QRgb> &palette)
{
    if (picture.size() != QSize(Side, Side) || palette.size() != Colours)
        return {};
    // Converting to ARGB32 lets each scan line be read directly as QRgb values below, whatever
    // format the caller passed.
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);

    constexpr quint32 HeaderBytes = 40;
    constexpr quint32 PaletteBytes = Colours * 4;
    constexpr quint32 XorBytes = XorRowBytes * Side;
    constexpr quint32 AndBytes = AndRowBytes * Side;
    // 40 + 64 + 512 + 128 = 744 bytes for the whole image record.
    constexpr quint32 ImageBytes = HeaderBytes + PaletteBytes + XorBytes + AndBytes;
    // The 6-byte directory plus one 16-byte entry, so the image starts at byte 22.
    constexpr quint32 ImageOffset = 6 + 16;

    QByteArray out;
    // ICONDIR: reserved, type 1 (icon), one image.
    putU16(out, 0);
    putU16(out, 1);
    putU16(out, 1);
    // ICONDIRENTRY.
    putU8(out, Side);
    putU8(out, Side);
    putU8(out, Colours);
    putU8(out, 0);
    putU16(out, 1);
    putU16(out, 4);
    putU32(out, ImageBytes);
    putU32(out, ImageOffset);
    // BITMAPINFOHEADER; the height counts the colour rows and the mask rows together.
    putU32(out, HeaderBytes);
    putU32(out, Side);
    putU32(out, Side * 2);
    putU16(out, 1);
    putU16(out, 4);
    putU32(out, 0);
    putU32(out, XorBytes + AndBytes);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, Colours);
    putU32(out, 0);
    for (const QRgb colour : palette) {
        putU8(out, qBlue(colour));
        putU8(out, qGreen(colour));
        putU8(out, qRed(colour));
        putU8(out, 0);
    }

    // Both bitmaps run bottom-up. Masked pixels carry index 0 so they draw nothing under the
    // AND-then-XOR rule.
    imaging::NearestColour nearest(palette);
    QByteArray mask;
    for (int y = Side - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        quint32 maskBits = 0;
        for (int x = 0; x < Side; x += 2) {
            int pair = 0;
            for (int half = 0; half < 2; ++half) {
                const QRgb pixel = line[x + half];
                const bool transparent = qAlpha(pixel) < 128;
                const int index = transparent ? 0 : nearest(pixel);
                // The earlier pixel goes into the high nibble: indices 3 then 10 give 0x3A.
                pair = (pair << 4) | index;
                if (transparent)
                    maskBits |= 0x80000000u >> (x + half);
            }
            putU8(out, pair);
        }
        char bits[4];
        // The leftmost pixel is the top bit, and big-endian output puts pixels 0 to 7 in the first
        // mask byte.
        qToBigEndian(maskBits, bits);
        mask.append(bits, 4);
    }
    // The mask is collected separately because it must follow the complete colour bitmap, although
    // both are built in the same row loop.
    out.append(mask);
    return out;
}

} // namespace pictures
