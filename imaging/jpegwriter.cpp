/*
 * Compresses a QImage into JPEG bytes with libjpeg. Output goes through a 16 KiB chunk that is
 * appended to a QByteArray each time it fills and once more at the end. Errors longjmp back into
 * encodeJpeg instead of exiting, where the compressor is destroyed and an empty array returned.
 * encodeJpeg converts to packed RGB, keeps every component at full resolution, and writes the
 * picture one scanline at a time.
 */
#include "jpegwriter.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace imaging {

namespace {

// base must stay the first member: leave casts the jpeg_error_mgr pointer libjpeg holds back to
// the whole struct.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

[[noreturn]] void leave(j_common_ptr info)
{
    // Never returns to libjpeg; control resumes at the setjmp in encodeJpeg with the value 1.
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->escape, 1);
}

// The library's default prints warnings to stderr; a normal save prints nothing.
void ignoreMessage(j_common_ptr) { }

// Collects the file in a QByteArray, chunk by chunk, so that nothing the library allocates
// outlives an error.
struct Destination
{
    // As with ErrorManager, base comes first so destinationOf can cast the library's pointer back.
    jpeg_destination_mgr base;
    QByteArray *bytes;
    std::array<JOCTET, 16384> chunk;
};

Destination &destinationOf(j_compress_ptr info)
{
    return *reinterpret_cast<Destination *>(info->dest);
}

void startChunk(j_compress_ptr info)
{
    Destination &destination = destinationOf(info);
    destination.base.next_output_byte = destination.chunk.data();
    destination.base.free_in_buffer = destination.chunk.size();
}

// Called only when the chunk is full, so the whole 16384 bytes are appended; TRUE tells libjpeg
// the output did not suspend.
boolean flushChunk(j_compress_ptr info)
{
    Destination &destination = destinationOf(info);
    destination.bytes->append(reinterpret_cast<const char *>(destination.chunk.data()),
        qsizetype(destination.chunk.size()));
    startChunk(info);
    return TRUE;
}

// Appends only the used part: with 100 bytes still free, 16284 are added.
void finishChunks(j_compress_ptr info)
{
    Destination &destination = destinationOf(info);
    destination.bytes->append(reinterpret_cast<const char *>(destination.chunk.data()),
        qsizetype(destination.chunk.size() - destination.base.free_in_buffer));
}

} // namespace

QByteArray encodeJpeg(const QImage &picture, int quality)
{
    if (picture.isNull())
        return {};
    // Three packed bytes per pixel match input_components 3 and JCS_RGB, so rows go to libjpeg
    // unchanged; this is where alpha is dropped.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    Destination destination {};
    destination.bytes = &bytes;
    destination.base.init_destination = startChunk;
    destination.base.empty_output_buffer = flushChunk;
    destination.base.term_destination = finishChunks;

    jpeg_compress_struct info {};
    ErrorManager errors {};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leave;
    errors.base.output_message = ignoreMessage;
    if (setjmp(errors.escape)) {
        jpeg_destroy_compress(&info);
        return {};
    }
    jpeg_create_compress(&info);
    info.dest = &destination.base;
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // Out-of-range qualities are clamped: 0 becomes 1, 150 becomes 100.
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    // Must follow jpeg_set_defaults, which sets luma to 2×2 sampling; 1×1 on every component gives
    // 4:4:4.
    for (int i = 0; i < info.num_components; ++i) {
        info.comp_info[i].h_samp_factor = 1;
        info.comp_info[i].v_samp_factor = 1;
    }
    // Huffman tables fitted to this picture: a few percent smaller at no cost in quality.
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg only reads input rows, so the const is cast away.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return bytes;
}

} // namespace imaging
