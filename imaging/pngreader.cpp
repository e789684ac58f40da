#include "pngreader.h"

#include "boxreducer.h"
#include "bytereader.h"
#include "decodeclock.h"

#include <cstring>
#include <png.h>
#include <vector>

namespace imaging {

std::optional<PngHeader> readPngHeader(const QByteArray &bytes)
{
    // Signature, then the IHDR chunk: length, "IHDR", width, height, depth, colour type.
    if (bytes.size() < 33 || !bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.mid(12, 4) != "IHDR")
        return std::nullopt;
    const ByteReader header(bytes);
    const quint32 width = header.be32(16), height = header.be32(20);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return std::nullopt;
    return PngHeader {
        int(width), int(height), int(header.u8(24)), int(header.u8(25)), header.u8(28) != 0};
}

namespace {

struct MemoryInput
{
    const QByteArray &bytes;
    const DecodeClock clock;
    qsizetype at = 0;
    bool expired = false;
    // Set once the rows are being read: height and interlacing are known then.
    bool readingRows = false;
    bool interlaced = false;
    png_uint_32 height = 0;
    // Every row was read when libpng asked for more.
    bool rowsDone = false;
};

// After the last row libpng goes on inflating whatever the image data holds past it, to its end:
// a small file can carry gigabytes there. The rows are all there by then, so reading stops.
bool allRowsRead(png_structp png, const MemoryInput &input)
{
    if (!input.readingRows)
        return false;
    return input.interlaced ? png_get_current_pass_number(png) >= 7
                            : png_get_current_row_number(png) >= input.height;
}

// libpng reads chunk by chunk as it decodes, so checking the time here stops a slow decode soon.
void readFromMemory(png_structp png, png_bytep data, size_t length)
{
    auto *input = static_cast<MemoryInput *>(png_get_io_ptr(png));
    if (allRowsRead(png, *input)) {
        input->rowsDone = true;
        png_error(png, "all rows read");
    }
    if (length > size_t(input->bytes.size() - input->at))
        png_error(png, "truncated");
    if (input->clock.hasExpired()) {
        input->expired = true;
        png_error(png, "out of time");
    }
    std::memcpy(data, input->bytes.constData() + input->at, length);
    input->at += qsizetype(length);
}

// A bad file is answered by a null picture, not by lines on the terminal.
[[noreturn]] void quietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
void quietWarning(png_structp, png_const_charp) { }

} // namespace

QImage decodePng(const QByteArray &bytes, std::chrono::milliseconds time, DecodeProblem *problem,
    QSize drawnSize)
{
    MemoryInput input {bytes, DecodeClock(time)};
    png_structp png
        = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    // Everything that owns memory is made before the jump point: png_error jumps back over
    // whatever is made after it without destroying it.
    QImage image;
    std::vector<png_bytep> rows;
    std::optional<BoxReducer> reducer;
    QImage row;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (input.rowsDone) {
            if (!reducer)
                return image;
            // The last row was read into its buffer before libpng went on for more.
            row.convertTo(QImage::Format_ARGB32_Premultiplied);
            reducer->addRow(reinterpret_cast<const QRgb *>(row.constBits()));
            return reducer->result();
        }
        if (problem)
            *problem = input.expired ? DecodeProblem::TooSlow : DecodeProblem::Damaged;
        return {};
    }
    png_set_read_fn(png, &input, readFromMemory);
    png_read_info(png, info);
    // Every kind to 8-bit BGRA, which is QImage's ARGB32 in a little-endian machine's memory:
    // palettes and small depths expanded, the transparent colour matched at full depth and made
    // alpha, 16-bit samples rounded to 8 bits.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        png_set_bgr(png);
    else
        png_set_swap_alpha(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int width = int(png_get_image_width(png, info));
    const int height = int(png_get_image_height(png, info));
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "unexpected row size");
    input.interlaced = passes > 1;
    input.height = png_uint_32(height);
    input.readingRows = true;
    if (passes == 1 && !drawnSize.isEmpty()) {
        // Row by row into the reducer: one row of the picture in memory, not all of them.
        reducer.emplace(QSize(width, height), drawnSize);
        row = QImage(width, 1, QImage::Format_ARGB32);
        if (reducer->isNull() || row.isNull())
            png_error(png, "out of memory");
        for (int y = 0; y < height; ++y) {
            png_read_row(png, row.bits(), nullptr);
            // In place: the reducer averages premultiplied pixels.
            row.convertTo(QImage::Format_ARGB32_Premultiplied);
            reducer->addRow(reinterpret_cast<const QRgb *>(row.constBits()));
            row.reinterpretAsFormat(QImage::Format_ARGB32);
        }
        png_destroy_read_struct(&png, &info, nullptr);
        return reducer->result();
    }
    image = QImage(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        png_error(png, "out of memory");
    rows.resize(size_t(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = image.scanLine(y);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

} // namespace imaging
