/*
 * Decodes WebP from memory with libwebp into premultiplied ARGB32 QImages. Still files go through
 * the incremental decoder, which writes straight into the QImage and is fed in pieces so the
 * deadline is checked between them. Animated files go through AnimationDecoder, which yields whole
 * canvases that are copied or scaled before the next frame draws over them. Every decode first
 * needs readWebpHeader to accept the bitstream's features.
 */
#include "webpdecoder.h"

#include "decodeclock.h"
#include "pictureformats.h"

#include <algorithm>
#include <webp/decode.h>
#include <webp/demux.h>

namespace imaging {

namespace {

// libwebp writes premultiplied BGRA on a little-endian machine, which is QImage's ARGB32.
constexpr WEBP_CSP_MODE PremultipliedArgb = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_bgrA : MODE_Argb;

// Fed to the decoder a piece at a time, so a slow file is stopped soon after its time is up.
constexpr size_t PieceBytes = 256 * 1024;

const uint8_t *dataOf(const QByteArray &bytes)
{
    return reinterpret_cast<const uint8_t *>(bytes.constData());
}

// Owns a WebPAnimDecoder; decoder stays null when the options, creation or reading the animation
// info fail, and next then returns a null image.
struct AnimationDecoder
{
    explicit AnimationDecoder(const QByteArray &bytes)
    {
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options))
            return;
        options.color_mode = PremultipliedArgb;
        // Decoding stays on the calling thread.
        options.use_threads = 0;
        const WebPData data {dataOf(bytes), size_t(bytes.size())};
        decoder = WebPAnimDecoderNew(&data, &options);
        if (decoder && !WebPAnimDecoderGetInfo(decoder, &info)) {
            WebPAnimDecoderDelete(decoder);
            decoder = nullptr;
        }
    }
    ~AnimationDecoder() { WebPAnimDecoderDelete(decoder); }
    AnimationDecoder(const AnimationDecoder &) = delete;
    AnimationDecoder &operator=(const AnimationDecoder &) = delete;

    // The next whole canvas, a view of the decoder's own buffer, and its timestamp.
    QImage next(int *timestampMs)
    {
        uint8_t *pixels = nullptr;
        if (!decoder || !WebPAnimDecoderHasMoreFrames(decoder)
            || !WebPAnimDecoderGetNext(decoder, &pixels, timestampMs))
            return {};
        // Four bytes per pixel with no padding; the image is valid only until the next call or the
        // decoder's destruction.
        return QImage(pixels, int(info.canvas_width), int(info.canvas_height),
            int(info.canvas_width) * 4, QImage::Format_ARGB32_Premultiplied);
    }

    WebPAnimDecoder *decoder = nullptr;
    WebPAnimInfo info {};
};

QImage firstFrameOfAnimation(const QByteArray &bytes, QSize decodedSize, DecodeProblem &problem)
{
    AnimationDecoder animation(bytes);
    int timestamp = 0;
    const QImage canvas = animation.next(&timestamp);
    if (canvas.isNull()) {
        problem = DecodeProblem::Damaged;
        return {};
    }
    // Copied or scaled while animation is still alive, since canvas points into its buffer.
    if (canvas.size() == decodedSize)
        return canvas.copy();
    return canvas.scaled(decodedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

std::optional<WebpHeader> readWebpHeader(const QByteArray &bytes)
{
    if (!isWebp(bytes))
        return std::nullopt;
    WebPBitstreamFeatures features;
    // Only the headers are read; a status other than OK or a side that is not positive means no
    // header.
    if (WebPGetFeatures(dataOf(bytes), size_t(bytes.size()), &features) != VP8_STATUS_OK
        || features.width <= 0 || features.height <= 0)
        return std::nullopt;
    return WebpHeader {
        QSize(features.width, features.height), features.has_animation != 0, features.format == 2};
}

QImage decodeWebp(const QByteArray &bytes, QSize decodedSize, std::chrono::milliseconds time,
    DecodeProblem &problem)
{
    const std::optional<WebpHeader> header = readWebpHeader(bytes);
    // An empty decodedSize cannot be decoded into and counts as Damaged.
    if (!header || decodedSize.isEmpty()) {
        problem = DecodeProblem::Damaged;
        return {};
    }
    if (header->animated)
        return firstFrameOfAnimation(bytes, decodedSize, problem);

    QImage image(decodedSize, QImage::Format_ARGB32_Premultiplied);
    WebPDecoderConfig config;
    // A null image means its allocation failed, reported as TooLarge.
    if (image.isNull() || !WebPInitDecoderConfig(&config)) {
        problem = DecodeProblem::TooLarge;
        return {};
    }
    // libwebp scales while decoding, so only the reduced picture is ever held.
    if (decodedSize != header->size) {
        config.options.use_scaling = 1;
        config.options.scaled_width = decodedSize.width();
        config.options.scaled_height = decodedSize.height();
    }
    config.output.colorspace = PremultipliedArgb;
    config.output.is_external_memory = 1;
    // is_external_memory makes libwebp write into the QImage's own pixels, bounded by its stride
    // and size.
    config.output.u.RGBA.rgba = image.bits();
    config.output.u.RGBA.stride = int(image.bytesPerLine());
    config.output.u.RGBA.size = size_t(image.sizeInBytes());

    WebPIDecoder *decoder = WebPIDecode(nullptr, 0, &config);
    if (!decoder) {
        problem = DecodeProblem::Damaged;
        return {};
    }
    const DecodeClock deadline(time);
    VP8StatusCode status = VP8_STATUS_SUSPENDED;
    // Stops once a piece completes the picture or fails: a 600 KiB file is appended as 256, 256
    // and 88 KiB.
    for (size_t at = 0; at < size_t(bytes.size()) && status == VP8_STATUS_SUSPENDED;
         at += PieceBytes) {
        if (deadline.hasExpired()) {
            problem = DecodeProblem::TooSlow;
            break;
        }
        const size_t piece = std::min(PieceBytes, size_t(bytes.size()) - at);
        status = WebPIAppend(decoder, dataOf(bytes) + at, piece);
    }
    WebPIDelete(decoder);
    WebPFreeDecBuffer(&config.output);
    // A stop on time leaves the status suspended, so it too returns empty, keeping TooSlow.
    if (status != VP8_STATUS_OK) {
        if (problem == DecodeProblem::None)
            problem = DecodeProblem::Damaged;
        return {};
    }
    return image;
}

WebpFrames readWebpFrames(
    const QByteArray &bytes, QSize box, int maxFrames, int maxSide, qint64 maxTotalPixels)
{
    WebpFrames result;
    const std::optional<WebpHeader> header = readWebpHeader(bytes);
    // Pictures larger than maxSide on either side are refused before any decoding.
    if (!header || box.isEmpty() || header->size.width() > maxSide
        || header->size.height() > maxSide)
        return result;
    AnimationDecoder animation(bytes);
    qint64 pixels = 0;
    int previousMs = 0;
    while (int(result.frames.size()) < maxFrames) {
        // Counted before decoding: with 500×500 canvases and maxTotalPixels 1000000, four frames
        // fit and the fifth would make 1250000.
        pixels += qint64(header->size.width()) * header->size.height();
        if (pixels > maxTotalPixels)
            break;
        int timestampMs = 0;
        const QImage canvas = animation.next(&timestampMs);
        if (canvas.isNull())
            break;
        // A copy either way: the canvas is the decoder's buffer, drawn over by the next frame.
        result.frames.push_back(canvas.size() == box
                ? canvas.copy()
                : canvas.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // The timestamp is when the frame ends; its delay is the time since the last one.
        result.delaysMs.push_back(std::max(0, timestampMs - previousMs));
        // Timestamps 100, 250, 250 give delays of 100, 150 and 0.
        previousMs = timestampMs;
    }
    return result;
}

} // namespace imaging
