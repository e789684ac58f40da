#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <vector>

// Picture files of the rarer avatar formats (WebP, HEIF, TIFF), made by the tests with the
// formats' own encoders from pixels the test knows: the independent reference a decode is held
// against.
namespace picturefiles {

// A still WebP, lossless or at quality 95.
QByteArray webp(const QImage &source, bool lossless);

struct WebpEncoding
{
    bool lossless = true;
    // For a lossy file: libwebp's quality 0..100 and method 0 (fastest) .. 6.
    int quality = 75;
    int method = 4;
};
// An animated WebP of the frames, all of the first one's size, each shown for delayMs.
QByteArray animatedWebp(
    const std::vector<QImage> &frames, int delayMs, const WebpEncoding &encoding);

enum class HeifCodec { Av1, Hevc };
struct HeifEncoding
{
    int quality = 95;
    // The encoder's fastest settings, for large pictures whose decode is what is tried.
    bool fastest = false;
};
// An AVIF or HEIC file of the picture's colours; empty when this machine's libheif has no
// encoder for the codec.
QByteArray heif(const QImage &source, HeifCodec codec, const HeifEncoding &encoding = {});

struct TiffLayout
{
    QSize size;
    int samples = 3; // 1 grey, 3 RGB, 4 RGBA
    int compression = 1; // COMPRESSION_* of tiffio.h; 1 is none
    int rowsPerStrip = 16;
    bool tiled = false;
    // The pages after the first are another picture: all black.
    int pages = 1;
};
// A TIFF of the picture's pixels (at layout.size, which is the picture's own).
QByteArray tiff(const QImage &source, const TiffLayout &layout);

} // namespace picturefiles
