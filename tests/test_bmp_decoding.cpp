// Every common kind of BMP file draws its own pixels: palettes of 1, 4 and 8 bits (top-down,
// run-length encoded, with fewer colours than the depth allows), 16-bit 555 and 565, 24 and 32
// bits with and without bit fields, the V4 and V5 headers and the old OS/2 one. The files are
// made here, byte by byte, beside the pixels they hold.

#include "imageframes.h"
#include "picture.h"
#include "picturedecoder.h"

#include <QImage>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <bit>
#include <gtest/gtest.h>
#include <vector>

namespace {

enum Compression : quint32 { Rgb = 0, Rle8 = 1, Rle4 = 2, Bitfields = 3 };

struct BmpVariant
{
    const char *name;
    int bits;
    Compression compression = Rgb;
    // 12 (OS/2), 40 (Windows), 108 (V4) or 124 (V5).
    int headerSize = 40;
    bool topDown = false;
    // Palette entries written (and used); 0 for the full count of the depth.
    int colours = 0;
    // The colour count left 0 in the header, which then means the full count.
    bool countUnsaid = false;
    // Red, green and blue masks, for bit fields.
    std::array<quint32, 3> masks = {};
    // A direct-colour file may carry a palette, which is no part of its pixels.
    int strayPalette = 0;
};

const BmpVariant Variants[] = {
    {"1-bit palette", 1},
    {"4-bit palette", 4},
    {"4-bit palette of 12 colours", 4, Rgb, 40, false, 12},
    {"4-bit run-length", 4, Rle4},
    {"8-bit palette", 8},
    {"8-bit palette, count unsaid", 8, Rgb, 40, false, 0, true},
    {"8-bit palette of 100 colours", 8, Rgb, 40, false, 100},
    {"8-bit palette, top-down", 8, Rgb, 40, true},
    {"1-bit palette, top-down", 1, Rgb, 40, true},
    {"4-bit palette, top-down", 4, Rgb, 40, true},
    {"8-bit run-length", 8, Rle8},
    {"8-bit run-length of 100 colours", 8, Rle8, 40, false, 100},
    {"8-bit palette, OS/2 header", 8, Rgb, 12},
    {"24-bit, OS/2 header", 24, Rgb, 12},
    {"8-bit palette, V4 header", 8, Rgb, 108},
    {"8-bit palette, V5 header", 8, Rgb, 124},
    {"16-bit 555", 16},
    {"16-bit 555, bit fields", 16, Bitfields, 40, false, 0, false, {0x7C00, 0x03E0, 0x001F}},
    {"16-bit 565, bit fields", 16, Bitfields, 40, false, 0, false, {0xF800, 0x07E0, 0x001F}},
    {"16-bit 565, top-down", 16, Bitfields, 40, true, 0, false, {0xF800, 0x07E0, 0x001F}},
    {"16-bit 565, palette too", 16, Bitfields, 40, false, 0, false, {0xF800, 0x07E0, 0x001F}, 256},
    {"24-bit", 24},
    {"24-bit, top-down", 24, Rgb, 40, true},
    {"24-bit, palette too", 24, Rgb, 40, false, 0, false, {}, 256},
    {"24-bit, V5 header", 24, Rgb, 124},
    {"32-bit", 32},
    {"32-bit, top-down", 32, Rgb, 40, true},
    {"32-bit, bit fields", 32, Bitfields, 40, false, 0, false,
        {0x00FF0000, 0x0000FF00, 0x000000FF}},
    {"32-bit, bit fields in another order", 32, Bitfields, 40, false, 0, false,
        {0xFF000000, 0x00FF0000, 0x0000FF00}},
    {"32-bit, V4 header", 32, Bitfields, 108, false, 0, false,
        {0x00FF0000, 0x0000FF00, 0x000000FF}},
    {"32-bit, V5 header", 32, Rgb, 124},
};

constexpr int Width = 37;
constexpr int Height = 11;

bool isPalette(const BmpVariant &variant)
{
    return variant.bits <= 8;
}

int colourCount(const BmpVariant &variant)
{
    return variant.colours > 0 ? variant.colours : 1 << variant.bits;
}

QRgb paletteColour(int index)
{
    return qRgb((index * 67 + 11) & 255, (index * 29 + 40) & 255, (255 - index * 13) & 255);
}

// Rows alternate between runs of three and pixels that all differ, so that run-length files
// hold both their encoded and their absolute runs.
int indexAt(int x, int y, int count)
{
    return (y % 2 == 0 ? x / 3 + y : x * 7 + y) % count;
}

QRgb directColour(int x, int y)
{
    return qRgb((x * 255) / (Width - 1), (y * 255) / (Height - 1),
        255 - (x + y) * 255 / (Width + Height - 2));
}

// The channel's value placed under its mask, from 8 bits.
quint32 underMask(int value, quint32 mask)
{
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    return (quint32(value) >> (8 - bits) << shift) & mask;
}

// What the channel holds once stored under the mask, back in 8 bits.
int throughMask(int value, quint32 mask)
{
    const int bits = std::popcount(mask);
    const int kept = value >> (8 - bits);
    return kept * 255 / ((1 << bits) - 1);
}

std::array<quint32, 3> masksOf(const BmpVariant &variant)
{
    if (variant.compression == Bitfields)
        return variant.masks;
    if (variant.bits == 16)
        return {0x7C00, 0x03E0, 0x001F};
    return {0xFF0000, 0xFF00, 0xFF};
}

// The pixels the file holds, as a decoder must give them.
QImage expectedPixels(const BmpVariant &variant)
{
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    const auto masks = masksOf(variant);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            if (isPalette(variant)) {
                image.setPixel(x, y, paletteColour(indexAt(x, y, colourCount(variant))));
                continue;
            }
            const QRgb c = directColour(x, y);
            image.setPixel(x, y,
                qRgb(throughMask(qRed(c), masks[0]), throughMask(qGreen(c), masks[1]),
                    throughMask(qBlue(c), masks[2])));
        }
    return image;
}

class Bytes
{
public:
    void u8(int value) { m_bytes.append(char(value)); }
    void le16(quint32 value)
    {
        u8(value & 0xFF);
        u8((value >> 8) & 0xFF);
    }
    void le32(quint32 value)
    {
        le16(value & 0xFFFF);
        le16(value >> 16);
    }
    void append(const QByteArray &bytes) { m_bytes.append(bytes); }
    void padTo(int multiple)
    {
        while (m_bytes.size() % multiple != 0)
            u8(0);
    }
    qsizetype size() const { return m_bytes.size(); }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// One row of palette indices, run-length encoded: runs of two or more in encoded mode, others
// in absolute mode where three or more come together.
void encodeRow(Bytes &out, const std::vector<int> &row, int bits)
{
    const auto literal = [&](qsizetype from, qsizetype count) {
        if (count < 3) {
            for (qsizetype i = from; i < from + count; ++i) {
                out.u8(1);
                out.u8(bits == 4 ? row[size_t(i)] * 17 : row[size_t(i)]);
            }
            return;
        }
        out.u8(0);
        out.u8(int(count));
        Bytes data;
        for (qsizetype i = from; i < from + count; i += bits == 4 ? 2 : 1) {
            if (bits == 8)
                data.u8(row[size_t(i)]);
            else
                data.u8(row[size_t(i)] << 4 | (i + 1 < from + count ? row[size_t(i + 1)] : 0));
        }
        data.padTo(2);
        out.append(data.bytes());
    };
    qsizetype x = 0, literalFrom = 0;
    const qsizetype width = qsizetype(row.size());
    while (x < width) {
        qsizetype run = 1;
        while (x + run < width && run < 255 && row[size_t(x + run)] == row[size_t(x)])
            ++run;
        if (run < 2 || x - literalFrom >= 250) {
            if (x - literalFrom >= 250) {
                literal(literalFrom, x - literalFrom);
                literalFrom = x;
            }
            ++x;
            continue;
        }
        literal(literalFrom, x - literalFrom);
        out.u8(int(run));
        out.u8(bits == 4 ? row[size_t(x)] * 17 : row[size_t(x)]);
        x += run;
        literalFrom = x;
    }
    literal(literalFrom, x - literalFrom);
    out.u8(0);
    out.u8(0);
}

QByteArray pixelData(const BmpVariant &variant)
{
    Bytes data;
    const auto masks = masksOf(variant);
    for (int row = 0; row < Height; ++row) {
        const int y = variant.topDown ? row : Height - 1 - row;
        if (variant.compression == Rle4 || variant.compression == Rle8) {
            std::vector<int> indices(Width);
            for (int x = 0; x < Width; ++x)
                indices[size_t(x)] = indexAt(x, y, colourCount(variant));
            encodeRow(data, indices, variant.bits);
            continue;
        }
        const qsizetype start = data.size();
        if (isPalette(variant)) {
            const int perByte = 8 / variant.bits;
            for (int x = 0; x < Width; x += perByte) {
                int byte = 0;
                for (int i = 0; i < perByte; ++i) {
                    const int index = x + i < Width ? indexAt(x + i, y, colourCount(variant)) : 0;
                    byte |= index << (8 - variant.bits * (i + 1));
                }
                data.u8(byte);
            }
        } else {
            for (int x = 0; x < Width; ++x) {
                const QRgb c = directColour(x, y);
                const quint32 value = underMask(qRed(c), masks[0]) | underMask(qGreen(c), masks[1])
                    | underMask(qBlue(c), masks[2]);
                if (variant.bits == 16) {
                    data.le16(value);
                } else if (variant.bits == 24) {
                    data.u8(qBlue(c));
                    data.u8(qGreen(c));
                    data.u8(qRed(c));
                } else {
                    data.le32(value);
                }
            }
        }
        while ((data.size() - start) % 4 != 0)
            data.u8(0);
    }
    if (variant.compression == Rle4 || variant.compression == Rle8) {
        data.u8(0);
        data.u8(1);
    }
    return data.bytes();
}

QByteArray bmpFile(const BmpVariant &variant)
{
    const bool os2 = variant.headerSize == 12;
    const int paletteEntries = isPalette(variant) ? colourCount(variant) : variant.strayPalette;
    const int entrySize = os2 ? 3 : 4;
    const bool separateMasks = variant.compression == Bitfields && variant.headerSize == 40;
    const QByteArray pixels = pixelData(variant);
    const qsizetype pixelsAt
        = 14 + variant.headerSize + (separateMasks ? 12 : 0) + paletteEntries * entrySize;

    Bytes file;
    file.append("BM");
    file.le32(quint32(pixelsAt + pixels.size()));
    file.le32(0);
    file.le32(quint32(pixelsAt));
    file.le32(quint32(variant.headerSize));
    if (os2) {
        file.le16(Width);
        file.le16(Height);
        file.le16(1);
        file.le16(quint32(variant.bits));
    } else {
        file.le32(Width);
        file.le32(quint32(variant.topDown ? -Height : Height));
        file.le16(1);
        file.le16(quint32(variant.bits));
        file.le32(variant.compression);
        file.le32(quint32(pixels.size()));
        file.le32(2835);
        file.le32(2835);
        file.le32(variant.countUnsaid ? 0 : quint32(paletteEntries));
        file.le32(0);
    }
    if (variant.headerSize >= 108) {
        const auto masks = masksOf(variant);
        for (quint32 mask : masks)
            file.le32(variant.compression == Bitfields ? mask : 0);
        file.le32(0); // No alpha.
        file.le32(0x73524742); // sRGB
        for (int i = 0; i < 9 + 3; ++i)
            file.le32(0); // End points and gamma, unused for sRGB.
    }
    if (variant.headerSize == 124) {
        file.le32(4); // Pictures' rendering intent.
        file.le32(0);
        file.le32(0);
        file.le32(0);
    }
    if (separateMasks)
        for (quint32 mask : variant.masks)
            file.le32(mask);
    for (int i = 0; i < paletteEntries; ++i) {
        const QRgb c = paletteColour(i);
        file.u8(qBlue(c));
        file.u8(qGreen(c));
        file.u8(qRed(c));
        if (!os2)
            file.u8(0);
    }
    EXPECT_EQ(file.size(), pixelsAt) << variant.name;
    file.append(pixels);
    return file.bytes();
}

} // namespace

TEST(BmpDecoding, EveryKindDrawsItsOwnPixels)
{
    for (const BmpVariant &variant : Variants) {
        const QByteArray bytes = bmpFile(variant);
        const QImage expected = expectedPixels(variant);
        // 5- and 6-bit channels may be widened to 8 bits by shifting or by scaling.
        const int tolerance = variant.bits == 16 ? 8 : 0;

        imaging::DecodeProblem problem = imaging::DecodeProblem::Damaged;
        const QImage whole = imaging::decodePicture(bytes, {}, {}, &problem);
        ASSERT_EQ(whole.size(), QSize(Width, Height)) << variant.name;
        EXPECT_EQ(problem, imaging::DecodeProblem::None) << variant.name;
        EXPECT_LE(largestDifference(whole, expected), tolerance) << variant.name;

        // At a drawn size, as the avatar box asks: the whole picture, stretched.
        const QSize box(18, 9);
        const QImage drawn = imaging::loadPicture(bytes, box).image();
        ASSERT_EQ(drawn.size(), box) << variant.name;
        const QImage reference
            = expected.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LE(largestDifference(drawn, reference), tolerance + 48) << variant.name;
    }
}
