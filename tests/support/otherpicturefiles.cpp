/*
 * Encodes QImages into WebP (still or animated), HEIF and TIFF bytes for the tests, calling
 * libwebp, libheif and libtiff directly. Each encoder first converts the source to ARGB32, whose
 * bytes lie in memory as B, G, R, A on little-endian machines, matching the BGRA importers of
 * libwebp. libheif hands its output to writeToArray, which appends to a QByteArray, while libtiff
 * reads, writes and seeks through the callbacks below over a QBuffer wrapping the returned array.
 * Where an encoder is missing or the TIFF cannot be opened, the result is an empty array.
 */
#include "otherpicturefiles.h"

#include <QBuffer>
#include <algorithm>
#include <cstdio>
#include <libheif/heif.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>

namespace picturefiles {

namespace {

// libheif's writer callback: the last argument is the user data given to heif_context_write, here
// the QByteArray that collects the file, and each chunk is appended and reported as written.
heif_error writeToArray(heif_context *, const void *data, size_t size, void *array)
{
    static_cast<QByteArray *>(array)->append(static_cast<const char *>(data), qsizetype(size));
    return {heif_error_Ok, heif_suberror_Unspecified, ""};
}

// libtiff writes through these into a QBuffer, which grows where it seeks past its end.
tmsize_t tiffRead(thandle_t handle, void *data, tmsize_t size)
{
    return tmsize_t(static_cast<QBuffer *>(handle)->read(static_cast<char *>(data), qint64(size)));
}
tmsize_t tiffWrite(thandle_t handle, void *data, tmsize_t size)
{
    auto *buffer = static_cast<QBuffer *>(handle);
    return tmsize_t(buffer->write(static_cast<const char *>(data), qint64(size)));
}
// SEEK_SET counts from 0. A seek past the end first pads with zeros up to the target, so a later
// write lands at that offset: with 100 bytes written, a seek to 160 appends 60 zero bytes and
// leaves the position at 160.
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    auto *buffer = static_cast<QBuffer *>(handle);
    const qint64 base = whence == SEEK_CUR ? buffer->pos()
        : whence == SEEK_END               ? buffer->size()
                                           : 0;
    const qint64 to = base + qint64(offset);
    if (to > buffer->size()) {
        const qint64 at = buffer->size();
        buffer->seek(at);
        buffer->write(QByteArray(to - at, '\0'));
    }
    buffer->seek(to);
    return toff_t(to);
}
// The QBuffer belongs to tiff() and is left open; closing through libtiff has nothing to release.
int tiffClose(thandle_t)
{
    return 0;
}
toff_t tiffSize(thandle_t handle)
{
    return toff_t(static_cast<QBuffer *>(handle)->size());
}

} // namespace

// Lossy encoding uses quality 95. libwebp allocates the output itself, so it is copied into the
// array before WebPFree releases it.
QByteArray webp(const QImage &source, bool lossless)
{
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    uint8_t *out = nullptr;
    const size_t size = lossless ? WebPEncodeLosslessBGRA(argb.constBits(), argb.width(),
                            argb.height(), int(argb.bytesPerLine()), &out)
                                 : WebPEncodeBGRA(argb.constBits(), argb.width(), argb.height(),
                                     int(argb.bytesPerLine()), 95, &out);
    const QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    WebPFree(out);
    return bytes;
}

// Every frame is encoded at the first frame's size, and frame i starts at i × delayMs.
QByteArray animatedWebp(
    const std::vector<QImage> &frames, int delayMs, const WebpEncoding &encoding)
{
    if (frames.empty())
        return {};
    const QSize size = frames.front().size();
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder *encoder = WebPAnimEncoderNew(size.width(), size.height(), &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = encoding.lossless ? 1 : 0;
    config.quality = float(encoding.quality);
    config.method = encoding.method;
    int timestamp = 0;
    for (const QImage &each : frames) {
        const QImage frame = each.convertToFormat(QImage::Format_ARGB32);
        WebPPicture picture;
        WebPPictureInit(&picture);
        // Lossless encoding works on the ARGB pixels, while lossy encoding lets libwebp convert to
        // its own colour planes.
        picture.use_argb = encoding.lossless ? 1 : 0;
        picture.width = size.width();
        picture.height = size.height();
        WebPPictureImportBGRA(&picture, frame.constBits(), int(frame.bytesPerLine()));
        WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += delayMs;
    }
    // The closing call with no picture sets where the animation ends, giving the last frame its
    // delay: three frames at 100 ms start at 0, 100 and 200 and end at 300.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    const QByteArray bytes(reinterpret_cast<const char *>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return bytes;
}

QByteArray heif(const QImage &source, HeifCodec codec, const HeifEncoding &encoding)
{
    // Any codec other than Av1 is encoded as HEVC.
    const heif_compression_format format
        = codec == HeifCodec::Av1 ? heif_compression_AV1 : heif_compression_HEVC;
    // A libheif built without an encoder for the format yields an empty array, which a caller can
    // treat as "not available".
    if (!heif_have_encoder_for_format(format))
        return {};
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_image *image = nullptr;
    QByteArray bytes;
    if (heif_context_get_encoder_for_format(context, format, &encoder).code == heif_error_Ok
        && heif_image_create(argb.width(), argb.height(), heif_colorspace_RGB,
               heif_chroma_interleaved_RGB, &image)
                .code
            == heif_error_Ok) {
        // One interleaved plane of 8-bit RGB, three bytes per pixel; the source's alpha is
        // dropped.
        heif_image_add_plane(image, heif_channel_interleaved, argb.width(), argb.height(), 8);
        int stride = 0;
        uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < argb.height(); ++y) {
            const QRgb *in = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                // Rows are addressed by libheif's stride, which may be larger than width × 3.
                uint8_t *out = plane + y * stride + x * 3;
                out[0] = uint8_t(qRed(in[x]));
                out[1] = uint8_t(qGreen(in[x]));
                out[2] = uint8_t(qBlue(in[x]));
            }
        }
        heif_encoder_set_lossy_quality(encoder, encoding.quality);
        if (encoding.fastest) {
            // Not every encoder knows these; those that do encode in a fraction of the time.
            heif_encoder_set_parameter(encoder, "speed", "9");
            heif_encoder_set_parameter(encoder, "preset", "ultrafast");
        }
        if (heif_context_encode_image(context, image, encoder, nullptr, nullptr).code
            == heif_error_Ok) {
            // Writer version 1 with writeToArray, whose user data is the returned array.
            heif_writer writer {1, writeToArray};
            heif_context_write(context, &writer, &bytes);
        }
        heif_image_release(image);
    }
    // The encoder is released whether or not the image could be created, and the context is freed
    // last.
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return bytes;
}

// Writes layout.pages directories of layout.size, whose dimensions come from the layout rather
// than the source. The source must therefore be at least that large, because sampleAt reads its
// pixels at every position of that size.
QByteArray tiff(const QImage &source, const TiffLayout &layout)
{
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    TIFF *tiff = TIFFClientOpen(
        "test", "w", &buffer, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, nullptr, nullptr);
    if (!tiff)
        return {};
    const int width = layout.size.width(), height = layout.size.height();
    for (int page = 0; page < layout.pages; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
            layout.samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
        // With four samples the fourth is declared as unassociated alpha, which is not
        // premultiplied, matching ARGB32.
        if (layout.samples == 4) {
            const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        const auto sampleAt = [&](int x, int y, int s) -> uint8_t {
            // Pages after the first are black: 0 for colour or grey, and 255 for the fourth sample
            // so that they are opaque.
            if (page > 0)
                return s == 3 ? 255 : 0;
            const QRgb pixel = reinterpret_cast<const QRgb *>(argb.constScanLine(y))[x];
            const int values[] = {qRed(pixel), qGreen(pixel), qBlue(pixel), qAlpha(pixel)};
            // A single sample takes qGray's grey value of the pixel.
            return uint8_t(layout.samples == 1 ? qGray(pixel) : values[s]);
        };
        if (layout.tiled) {
            // Edge tiles are padded with zeros. For example, a width of 40 gives tiles at 0, 16
            // and 32, and the last tile holds 8 real columns followed by 8 zero columns.
            const int tile = 16;
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tile);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, tile);
            std::vector<uint8_t> data(size_t(tile * tile * layout.samples));
            for (int ty = 0; ty < height; ty += tile)
                for (int tx = 0; tx < width; tx += tile) {
                    // Cleared for each tile so that an edge tile does not keep samples from the
                    // tile before it.
                    std::fill(data.begin(), data.end(), 0);
                    for (int y = ty; y < std::min(height, ty + tile); ++y)
                        for (int x = tx; x < std::min(width, tx + tile); ++x)
                            for (int s = 0; s < layout.samples; ++s)
                                data[size_t(((y - ty) * tile + (x - tx)) * layout.samples + s)]
                                    = sampleAt(x, y, s);
                    TIFFWriteTile(tiff, data.data(), uint32_t(tx), uint32_t(ty), 0, 0);
                }
        } else {
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip);
            std::vector<uint8_t> row(size_t(width * layout.samples));
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x)
                    for (int s = 0; s < layout.samples; ++s)
                        row[size_t(x * layout.samples + s)] = sampleAt(x, y, s);
                // Scanlines are written in row order, each filling the current strip of
                // rowsPerStrip rows.
                TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
            }
        }
        // Closes this page's directory so that the next iteration starts a new one.
        TIFFWriteDirectory(tiff);
    }
    // Closing flushes the last directory into the QBuffer, and therefore into bytes, before the
    // array is returned.
    TIFFClose(tiff);
    return bytes;
}

} // namespace picturefiles
