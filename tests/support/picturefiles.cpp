/*
 * Builds PNG, JPEG and GIF test files in memory with libpng, libjpeg, zlib and the GIF writer,
 * filling one row buffer at a time so that even very large pictures need no whole image in memory.
 * It also derives hostile variants: a JPEG whose last scan repeats, a GIF that declares a huge
 * screen, and a PNG whose image data inflates to a long tail of zeros. The demanding-file list
 * pairs each name with a maker lambda, so a file is built only when it is asked for.
 * withInflatingTail splits the PNG into chunks itself, inflates the joined IDAT data, deflates it
 * again with the zeros appended, and rebuilds the file, with chunk() recomputing each CRC.
 */
#include "picturefiles.h"

#include "gifwriter.h"
#include "testfiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <stdexcept>
#include <vector>
#include <zlib.h>

namespace picturefiles {

namespace {

// libpng's write callback: the io pointer set by png_set_write_fn is the output QByteArray, so
// each block that libpng emits is appended to it.
void appendPng(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))
        ->append(reinterpret_cast<char *>(data), qsizetype(length));
}

// Gives the samples per pixel, which sizes the row buffer; a palette pixel is a single index
// sample, and RGB with alpha falls to the default of 4.
int channelsOf(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

} // namespace

QByteArray png(const PngLayout &layout, const Samples &samples)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp back to this point; the structs are freed before the throw.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the test file");
    }
    png_set_write_fn(png, &out, appendPng, nullptr);
    png_set_IHDR(png, info, png_uint_32(layout.width), png_uint_32(layout.height), layout.bitDepth,
        layout.colourType, layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Gives the largest sample at this depth: depth 4 gives 15, depth 16 gives 65535. For a
    // palette it also fixes the entry count, here 16.
    const int maxSample = (1 << layout.bitDepth) - 1;
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
        // The palette has an entry for every index the depth can encode, so any masked sample
        // names an entry; tRNS then gives each entry an alpha.
        std::vector<png_color> palette(size_t(maxSample) + 1);
        std::vector<png_byte> alphas(palette.size());
        for (size_t i = 0; i < palette.size(); ++i) {
            palette[i] = {png_byte(i * 37), png_byte(255 - i * 11), png_byte(i * 101)};
            alphas[i] = png_byte(255 - i * 29);
        }
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        if (layout.transparentColour)
            png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    } else if (layout.transparentColour) {
        // The colour that samples(0, 0) gives is the transparent one.
        png_color_16 colour {};
        const auto at00 = [&](int channel) {
            return png_uint_16(samples ? samples(0, 0, channel) : 0);
        };
        // Gray and red both take channel 0, because libpng reads gray for grey types and red,
        // green and blue for RGB types.
        colour.gray = at00(0);
        colour.red = at00(0);
        colour.green = at00(1);
        colour.blue = at00(2);
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    if (layout.bitDepth == 16)
        png_set_swap(png); // Rows below are in the machine's byte order.
    if (layout.bitDepth < 8)
        png_set_packing(png); // Rows below hold one sample a byte.
    // The default checkerboard uses a quarter and three quarters of this value: at depth 8 these
    // are 63 and 189.
    const int maxOf16 = layout.bitDepth == 16 ? 0xFFFF : maxSample;
    // With Adam7, libpng wants the whole image once per pass and picks out each pass's pixels
    // itself, so every row is written passes times; samples must therefore give the same value on
    // each call.
    const int passes = layout.interlaced ? png_set_interlace_handling(png) : 1;
    const int channels = channelsOf(layout.colourType);
    const int bytesPerSample = layout.bitDepth == 16 ? 2 : 1;
    std::vector<png_byte> row(size_t(layout.width) * channels * bytesPerSample);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < layout.height; ++y) {
            for (int x = 0; x < layout.width; ++x)
                for (int c = 0; c < channels; ++c) {
                    // The parity of x/64 + y/64 picks the square: pixel (70, 10) lies in square
                    // (1, 0), which is odd, so it takes the lighter value. The mask keeps a
                    // caller's sample within the depth, so 300 at depth 8 becomes 44.
                    const int value
                        = (samples ? samples(x, y, c)
                                   : ((x / 64 + y / 64) & 1 ? maxOf16 / 4 * 3 : maxOf16 / 4))
                        & (layout.bitDepth == 16 ? 0xFFFF : maxSample);
                    // Byte offset in the row: for 16-bit RGB, x = 2 and c = 1 give (6 + 1) * 2 =
                    // 14.
                    const size_t at = (size_t(x) * channels + c) * bytesPerSample;
                    if (bytesPerSample == 2)
                        *reinterpret_cast<png_uint_16 *>(&row[at]) = png_uint_16(value);
                    else
                        row[at] = png_byte(value);
                }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

QByteArray jpeg(const JpegLayout &layout, const Samples &samples)
{
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr errors {};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates and grows its own buffer, and leaves the buffer's address and final
    // length in buffer and size once compression finishes; the bytes are copied out before
    // std::free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(layout.width);
    cinfo.image_height = JDIMENSION(layout.height);
    cinfo.input_components = layout.components;
    // Any component count other than 1 or 4 is passed to libjpeg as RGB.
    cinfo.in_color_space = layout.components == 1 ? JCS_GRAYSCALE
        : layout.components == 4                  ? JCS_CMYK
                                                  : JCS_RGB;
    // jpeg_set_defaults comes first because it installs the default quality tables and scan
    // layout, which the next two calls then replace.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, layout.quality, TRUE);
    if (layout.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg accepts jpeg_write_marker only between jpeg_start_compress and the first scanline,
    // which is why the EXIF block is written here; it goes out as an APP1 marker.
    if (layout.orientation > 0) {
        // A minimal EXIF block: a little-endian TIFF header and one entry, the orientation.
        const unsigned char exif[]
            = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0,
                0, 0, static_cast<unsigned char>(layout.orientation), 0, 0, 0, 0, 0, 0, 0};
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif, sizeof exif);
    }
    std::vector<JSAMPLE> row(size_t(layout.width) * layout.components);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        // Without samples, the pattern is two ramps and an XOR texture: with width 64, x = 32
        // gives 32 * 255 / 64 = 127 in component 0.
        for (int x = 0; x < layout.width; ++x)
            for (int c = 0; c < layout.components; ++c)
                row[size_t(x) * layout.components + c]
                    = JSAMPLE(samples ? samples(x, y, c)
                                      : (c == 0        ? x * 255 / layout.width
                                              : c == 1 ? y * 255 / layout.height
                                                       : ((x ^ y) & 0xFF)));
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray out(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

QByteArray withLastScanRepeated(const QByteArray &jpeg, int times)
{
    // The last SOS marker starts the last scan, which runs to the end-of-image marker.
    const qsizetype lastScan = jpeg.lastIndexOf("\xFF\xDA");
    const qsizetype end = jpeg.lastIndexOf("\xFF\xD9");
    // If there is no SOS marker, or no end-of-image marker after the last one, the file is
    // returned unchanged.
    if (lastScan < 0 || end < lastScan)
        return jpeg;
    const QByteArray scan = jpeg.mid(lastScan, end - lastScan);
    // The prefix already holds the last scan once, so the result holds times + 1 copies of it; the
    // 2 reserved bytes are for the end-of-image marker.
    QByteArray out = jpeg.left(end);
    out.reserve(out.size() + scan.size() * times + 2);
    for (int i = 0; i < times; ++i)
        out += scan;
    out += "\xFF\xD9";
    return out;
}

QByteArray gifWithScreen(int width, int height, int frameWidth, int frameHeight)
{
    QByteArray gif("GIF89a");
    const auto put16 = [&](int value) {
        gif += char(value & 0xFF);
        gif += char((value >> 8) & 0xFF);
    };
    put16(width);
    put16(height);
    gif += QByteArray("\x80\x00\x00", 3); // A global colour table of two colours.
    gif += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    // The ',' opens the image descriptor: its position, its size, then a flags byte of 0, which
    // means no local colour table and no interlacing.
    gif += ',';
    put16(0);
    put16(0);
    put16(frameWidth);
    put16(frameHeight);
    gif += '\0';
    // LZW: minimum code size 2, then clear, pixel 0, end of information.
    gif += QByteArray("\x02\x02\x44\x01\x00", 5);
    // The ';' is the GIF trailer.
    gif += ';';
    return gif;
}

// Each frame holds a single pixel whose index alternates 0, 1, placed at (i % side, 0), so the
// frames step along the top row; the palette is padded out to 256 entries.
QByteArray gifOfTinyFrames(int side, int frames)
{
    imaging::GifPicture gif;
    gif.width = side;
    gif.height = side;
    gif.palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    gif.palette.resize(256);
    gif.loopCount = 0;
    for (int i = 0; i < frames; ++i)
        gif.frames.push_back(
            {{std::uint8_t(i % 2)}, imaging::GifFrameControl {2, 1, -1}, QRect(i % side, 0, 1, 1)});
    return imaging::encodeGif(gif);
}

QByteArray gifOfNoiseFrames(int side, int frames)
{
    imaging::GifPicture gif;
    gif.width = side;
    gif.height = side;
    gif.palette = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    gif.palette.resize(256);
    gif.loopCount = 0;
    // The fixed seed makes the noise, and so the file's bytes, the same on every run.
    QRandomGenerator random(7);
    for (int i = 0; i < frames; ++i) {
        imaging::GifFrame frame;
        frame.indices.resize(std::size_t(side) * std::size_t(side));
        for (auto &index : frame.indices)
            index = std::uint8_t(random.bounded(4));
        frame.control = imaging::GifFrameControl {2, 1, -1};
        gif.frames.push_back(std::move(frame));
    }
    return imaging::encodeGif(gif);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    return writeFileBytes(path, bytes);
}

const std::vector<DemandingFile> &demandingAvatarFiles()
{
    // The static list is built once on the first call; each lambda makes its file only when it is
    // called.
    static const std::vector<DemandingFile> files = {
        {"12-MP JPEG",
            [] {
                // JpegLayout fields in order: width, height, components, progressive, then the
                // optional quality.
                return jpeg({4000, 3000, 3, false});
            }},
        {"12-MP progressive JPEG",
            [] {
                return jpeg({4000, 3000, 3, true});
            }},
        {"24-MP JPEG",
            [] {
                return jpeg({6000, 4000, 3, false});
            }},
        {"24-MP progressive JPEG",
            [] {
                return jpeg({6000, 4000, 3, true});
            }},
        {"20-MP PNG",
            [] {
                return png({5472, 3648});
            }},
        {"50-MP JPEG",
            [] {
                return jpeg({8160, 6120, 3, false});
            }},
        {"50-MP progressive JPEG",
            [] {
                return jpeg({8160, 6120, 3, true});
            }},
        {"PNG 3000² RGBA",
            [] {
                PngLayout layout;
                layout.width = layout.height = 3000;
                layout.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
                return png(layout, [](int x, int y, int c) { return (x + y * c) & 0xFF; });
            }},
        {"PNG 8000² grey",
            [] {
                PngLayout layout;
                layout.width = layout.height = 8000;
                layout.colourType = PNG_COLOR_TYPE_GRAY;
                return png(layout, [](int x, int, int) { return x & 0xFF; });
            }},
        {"repeated-scan JPEG 8000²",
            [] {
                // An 8000² grey progressive JPEG at quality 50 whose last scan appears 2001 times,
                // each copy another pass over the whole image.
                return withLastScanRepeated(jpeg({8000, 8000, 1, true, 50}), 2000);
            }},
        {"GIF with an 8191² screen",
            [] {
                return gifWithScreen(8191, 8191);
            }},
    };
    return files;
}

// A linear search with strcmp in which the first match wins; an unknown name gives an empty array.
QByteArray demandingAvatarFile(const char *name)
{
    for (const DemandingFile &file : demandingAvatarFiles()) {
        if (std::strcmp(file.name, name) == 0)
            return file.make();
    }
    return {};
}

namespace {

quint32 bigEndian(const char *at)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(at);
    return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
}

// Builds a PNG chunk: a big-endian length, the type, the data, and a CRC over the type and the
// data. Data of 13 bytes gives the length bytes 00 00 00 0D.
QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray out;
    const quint32 length = quint32(data.size());
    for (int shift : {24, 16, 8, 0})
        out.append(char(length >> shift));
    out.append(type).append(data);
    uLong crc = ::crc32(0, reinterpret_cast<const Bytef *>(type.constData()), 4);
    crc = ::crc32(crc, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()));
    for (int shift : {24, 16, 8, 0})
        out.append(char(crc >> shift));
    return out;
}

} // namespace

QByteArray withInflatingTail(const QByteArray &png, qint64 tailBytes)
{
    // The chunks, and the image data joined.
    QByteArray compressed;
    std::vector<std::pair<QByteArray, QByteArray>> chunks;
    // Walking starts after the 8-byte signature. Each chunk takes 12 bytes of framing plus its
    // data, and the walk stops once fewer than 12 bytes remain.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = bigEndian(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        const QByteArray data = png.mid(at + 8, qsizetype(length));
        if (type == "IDAT")
            compressed += data;
        chunks.emplace_back(type, data);
        at += 12 + qsizetype(length);
    }
    QByteArray rows;
    {
        z_stream in {};
        ::inflateInit(&in);
        in.next_in = reinterpret_cast<Bytef *>(compressed.data());
        in.avail_in = uInt(compressed.size());
        char buffer[65536];
        int status = Z_OK;
        // Inflates until zlib returns anything but Z_OK, normally Z_STREAM_END, appending the
        // decompressed part of the buffer each round.
        while (status == Z_OK) {
            in.next_out = reinterpret_cast<Bytef *>(buffer);
            in.avail_out = sizeof buffer;
            status = ::inflate(&in, Z_NO_FLUSH);
            rows.append(buffer, qsizetype(sizeof buffer - in.avail_out));
        }
        ::inflateEnd(&in);
    }
    QByteArray idat;
    {
        z_stream out {};
        ::deflateInit(&out, 9);
        char buffer[65536];
        // Feeds one block to deflate. It keeps draining while the output buffer comes back full,
        // because more output may be waiting, and while finishing with input still left.
        const auto pump = [&](const char *data, size_t size, int flush) {
            out.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
            out.avail_in = uInt(size);
            do {
                out.next_out = reinterpret_cast<Bytef *>(buffer);
                out.avail_out = sizeof buffer;
                ::deflate(&out, flush);
                idat.append(buffer, qsizetype(sizeof buffer - out.avail_out));
            } while (out.avail_out == 0 || (flush == Z_FINISH && out.avail_in > 0));
        };
        pump(rows.constData(), size_t(rows.size()), Z_NO_FLUSH);
        // The zeros go in 1 MiB at a time: a tailBytes of 2.5 MiB makes three calls of 1, 1 and
        // 0.5 MiB.
        const std::vector<char> zeros(1 << 20, 0);
        for (qint64 left = tailBytes; left > 0; left -= qint64(zeros.size()))
            pump(zeros.data(), size_t(std::min<qint64>(left, qint64(zeros.size()))), Z_NO_FLUSH);
        pump(nullptr, 0, Z_FINISH);
        ::deflateEnd(&out);
    }
    // The signature is kept. The first IDAT's place takes a single chunk of all the new data,
    // later IDATs are dropped, and every other chunk is written again in its order with a fresh
    // CRC.
    QByteArray result = png.left(8);
    bool written = false;
    for (const auto &[type, data] : chunks) {
        if (type == "IDAT") {
            if (!written)
                result += chunk("IDAT", idat);
            written = true;
        } else
            result += chunk(type, data);
    }
    return result;
}

} // namespace picturefiles
