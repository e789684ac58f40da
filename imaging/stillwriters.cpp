#include "stillwriters.h"

#include <QBuffer>
#include <QImage>
#include <QStringList>
#include <cstring>
#include <libdeflate.h>
#include <memory>

namespace imaging {

namespace {

QByteArray encode(const QImage &picture, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, format))
        return {};
    return bytes;
}

// Measured on the default card (300 × 140, bench/png_encoder, processor time): libdeflate at
// level 6 on rows without filters gives 22.5 KB in about 1 ms, where Qt's writer (zlib level 6,
// adaptive filters) gave 31.4 KB in about 6 ms, and zlib itself without filters 22.4 KB in 2 ms.
// Levels 7 to 9 gain nothing on it; the near-optimal parsing of levels 10 to 12 gives 20.1, 20.0
// and 20.0 KB in about 12, 19 and 26 ms. Level 11 is the smallest file that leaves a single
// save room within 30 ms. The card's flat colours and text compress best unfiltered; filtering
// made every level larger.
constexpr int FastLevel = 6;
constexpr int BestLevel = 11;

struct CompressorFree
{
    void operator()(libdeflate_compressor *compressor) const
    {
        libdeflate_free_compressor(compressor);
    }
};

// One compressor a thread and effort, made when first used: a batch encodes on every core at
// once, and only the window's saves ask for the best.
libdeflate_compressor *compressor(PngEffort effort)
{
    thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> fast, best;
    auto &held = effort == PngEffort::Best ? best : fast;
    if (!held)
        held.reset(libdeflate_alloc_compressor(effort == PngEffort::Best ? BestLevel : FastLevel));
    return held.get();
}

void appendBigEndian(QByteArray &bytes, quint32 value)
{
    const char four[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    bytes.append(four, 4);
}

void appendChunk(QByteArray &png, const char type[4], const QByteArray &data)
{
    appendBigEndian(png, quint32(data.size()));
    const qsizetype start = png.size();
    png.append(type, 4);
    png.append(data);
    const quint32 crc = libdeflate_crc32(0, png.constData() + start, size_t(png.size() - start));
    appendBigEndian(png, crc);
}

// The picture's text keys (QImage::setText) as international text chunks, as Qt's writer keeps
// them: a keyword of 1 to 79 Latin-1 characters, the text in UTF-8.
void appendTexts(QByteArray &png, const QImage &picture)
{
    for (const QString &key : picture.textKeys()) {
        const QByteArray keyword = key.toLatin1();
        if (keyword.isEmpty() || keyword.size() > 79)
            continue;
        QByteArray data = keyword;
        data.append('\0').append('\0').append('\0').append('\0').append('\0');
        data.append(picture.text(key).toUtf8());
        appendChunk(png, "iTXt", data);
    }
}

} // namespace

QByteArray encodeBmp(const QImage &picture)
{
    // Without alpha, three bytes a pixel: the file every program reads.
    return encode(picture.convertToFormat(QImage::Format_RGB888), "BMP");
}

QByteArray encodePng(const QImage &picture, PngEffort effort)
{
    if (picture.isNull())
        return {};
    const bool alpha = picture.hasAlphaChannel();
    const QImage rows
        = picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (rows.isNull())
        return {};
    const int width = rows.width();
    const int height = rows.height();
    const qsizetype rowBytes = qsizetype(width) * (alpha ? 4 : 3);

    // Every row unfiltered: a zero filter byte, then the row's bytes as they are.
    QByteArray raw(qsizetype(height) * (rowBytes + 1), Qt::Uninitialized);
    char *out = raw.data();
    for (int y = 0; y < height; ++y) {
        *out++ = 0;
        std::memcpy(out, rows.constScanLine(y), size_t(rowBytes));
        out += rowBytes;
    }
    libdeflate_compressor *deflater = compressor(effort);
    if (!deflater)
        return {};
    QByteArray compressed(
        qsizetype(libdeflate_zlib_compress_bound(deflater, size_t(raw.size()))), Qt::Uninitialized);
    const size_t compressedSize = libdeflate_zlib_compress(deflater, raw.constData(),
        size_t(raw.size()), compressed.data(), size_t(compressed.size()));
    if (compressedSize == 0)
        return {};
    compressed.truncate(qsizetype(compressedSize));

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBigEndian(header, quint32(width));
    appendBigEndian(header, quint32(height));
    // 8 bits a sample; truecolour, with alpha or without; deflate; adaptive filtering; no
    // interlace.
    header.append(char(8))
        .append(char(alpha ? 6 : 2))
        .append(char(0))
        .append(char(0))
        .append(char(0));
    appendChunk(png, "IHDR", header);
    appendTexts(png, picture);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace imaging
