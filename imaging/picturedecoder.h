#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <chrono>

namespace imaging {

// Under AddressSanitizer the program's own decoding code runs several times slower; its time
// budgets grow alike, so that whether a picture is drawn does not hang on the instrumentation.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NAMECARD_ADDRESS_SANITIZER
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(NAMECARD_ADDRESS_SANITIZER)
inline constexpr int SanitizerSlowdown = 4;
#else
inline constexpr int SanitizerSlowdown = 1;
#endif

// What one decode may cost. Any file the user names is decoded, so a decode that would pass
// these is refused (from the header, before any pixel is decoded) or abandoned, and the caller
// shows its fallback. Memory follows the drawn size where the format allows reading in rows or
// scaled, so every picture up to 50 megapixels fits.
struct DecodeBudget
{
    // Memory that decoding may take, the file's own bytes included.
    qint64 memoryBytes = qint64(96) << 20;
    // The largest picture, in pixels, that is decoded at all (JPEGs decode scaled down).
    // Cameras' 50-megapixel photos come a little over 50 million pixels.
    qint64 pixels = 52'000'000;
    // A generous backstop: cheap header checks refuse the known expensive files long before.
    // Counted in processor time (the decoding thread's, or the helper's), so a busy machine
    // does not make a picture too slow; the wall clock allows ten times as much.
    std::chrono::milliseconds time {1500 * SanitizerSlowdown};
    // Scans of a progressive JPEG; ordinary encoders write about ten.
    int jpegScans = 100;
};

// Why bytes gave no picture.
enum class DecodeProblem {
    None,
    // No picture format the decoder knows starts so.
    NotAPicture,
    // The header declares more than the budget allows.
    TooLarge,
    // The header or the pixels are broken.
    Damaged,
    // The decode ran past the budget's time.
    TooSlow,
    // A format whose decoder is missing: the pictures module was not found.
    Unsupported,
    // The data ends before the picture does. The only problem that comes with a picture: the
    // part that was decoded, the rest filled as the decoder fills it.
    Incomplete,
};

// The first frame of a PNG, JPEG, GIF, BMP, WebP, AVIF, HEIC, TIFF (first page), SVG or SVGZ
// picture or ICO/CUR icon (its best entry), known from the bytes, in ARGB32 premultiplied; a
// null image when the bytes are no such picture or the decode would pass the budget, and then
// the reason in problem; a JPEG cut short gives what was decoded, and Incomplete. With a drawn
// size, the picture comes at about that size (JPEG, WebP: scaled while decoding; PNG, BMP, TIFF,
// HEIF: reduced row by row; SVG: drawn at it) and the caller stretches it the rest of the way;
// without one, at its own size.
QImage decodePicture(const QByteArray &bytes, QSize drawnSize = {}, const DecodeBudget &budget = {},
    DecodeProblem *problem = nullptr);

} // namespace imaging
