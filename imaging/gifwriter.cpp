/*
 * Encodes a GifPicture into GIF bytes in memory with giflib. encodeGif first checks that each
 * frame's area lies inside the picture and matches its count of indices. It then opens a writer
 * whose output callback appends to a QByteArray, and writeAll emits the screen descriptor with a
 * 256-entry colour map, the optional loop block and, for each frame, its optional control block,
 * image descriptor and rows. Any failure gives an empty array.
 */
#include "gifwriter.h"

#include <algorithm>
#include <array>
#include <gif_lib.h>
#include <memory>

namespace imaging {

namespace {

// The UserData is the QByteArray handed to EGifOpen; returning the full length tells giflib every
// byte was taken.
int appendToBuffer(GifFileType *file, const GifByteType *data, int length)
{
    auto *buffer = static_cast<QByteArray *>(file->UserData);
    buffer->append(reinterpret_cast<const char *>(data), length);
    return length;
}

struct ColorMapDeleter
{
    void operator()(ColorMapObject *map) const { GifFreeMapObject(map); }
};

bool putLoopExtension(GifFileType *file, int loopCount)
{
    static const char application[] = "NETSCAPE2.0";
    // One sub-block of 1 and the loop count low byte first: 300 (0x12C) gives 1, 0x2C, 0x01. Only
    // the low 16 bits of a count are kept.
    const std::array<GifByteType, 3> loop {
        1, GifByteType(loopCount & 0xff), GifByteType((loopCount >> 8) & 0xff)};
    return EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) == GIF_OK
        && EGifPutExtensionBlock(file, 11, application) == GIF_OK
        && EGifPutExtensionBlock(file, int(loop.size()), loop.data()) == GIF_OK
        && EGifPutExtensionTrailer(file) == GIF_OK;
}

bool putControl(GifFileType *file, const GifFrameControl &control)
{
    GraphicsControlBlock block {};
    block.DisposalMode = control.disposal;
    block.UserInputFlag = false;
    block.DelayTime = control.delayCentiseconds;
    block.TransparentColor = control.transparentIndex;
    std::array<GifByteType, 4> bytes {};
    const std::size_t length = EGifGCBToExtension(&block, bytes.data());
    return EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, int(length), bytes.data()) == GIF_OK;
}

QRect areaOf(const GifPicture &picture, const GifFrame &frame)
{
    return frame.area.isEmpty() ? QRect(0, 0, picture.width, picture.height) : frame.area;
}

bool writeAll(GifFileType *file, const GifPicture &picture)
{
    // Entries past 256 are dropped and missing ones stay black, so the map always has 256 colours,
    // matching the colour resolution of 8 given below.
    std::array<GifColorType, 256> colours {};
    for (qsizetype i = 0; i < picture.palette.size() && i < qsizetype(colours.size()); ++i) {
        const QRgb colour = picture.palette[i];
        colours[std::size_t(i)]
            = {GifByteType(qRed(colour)), GifByteType(qGreen(colour)), GifByteType(qBlue(colour))};
    }
    const std::unique_ptr<ColorMapObject, ColorMapDeleter> map(
        GifMakeMapObject(int(colours.size()), colours.data()));
    if (!map)
        return false;

    // Pictures without extensions would otherwise be stamped GIF87a.
    EGifSetGifVersion(file, true);
    if (EGifPutScreenDesc(file, picture.width, picture.height, 8, 0, map.get()) != GIF_OK)
        return false;
    if (picture.loopCount && !putLoopExtension(file, *picture.loopCount))
        return false;

    for (const GifFrame &frame : picture.frames) {
        if (frame.control && !putControl(file, *frame.control))
            return false;
        const QRect area = areaOf(picture, frame);
        // Not interlaced, and a null local map, so each frame uses the global table.
        if (EGifPutImageDesc(
                file, area.left(), area.top(), area.width(), area.height(), false, nullptr)
            != GIF_OK)
            return false;
        // One writable row buffer is reused for every line, since EGifPutLine takes a non-const
        // pointer; the offsets stay in range because encodeGif checked the index count.
        std::vector<GifPixelType> line(std::size_t(area.width()));
        for (int y = 0; y < area.height(); ++y) {
            const auto offset = std::ptrdiff_t(y) * area.width();
            std::copy_n(frame.indices.begin() + offset, area.width(), line.begin());
            if (EGifPutLine(file, line.data(), area.width()) != GIF_OK)
                return false;
        }
    }
    return true;
}

} // namespace

QByteArray encodeGif(const GifPicture &picture)
{
    const QRect whole(0, 0, picture.width, picture.height);
    // Checked before anything is written: in a 10×10 picture an area at (8,8) of 4×4 leaves it,
    // and a 4×3 area needs exactly 12 indices.
    for (const GifFrame &frame : picture.frames) {
        const QRect area = areaOf(picture, frame);
        if (!whole.contains(area)
            || frame.indices.size() != std::size_t(area.width()) * std::size_t(area.height()))
            return {};
    }

    QByteArray buffer;
    int error = 0;
    GifFileType *file = EGifOpen(&buffer, appendToBuffer, &error);
    if (!file)
        return {};
    const bool written = writeAll(file, picture);
    // Closed even after a failed write so the handle is freed; closing also writes the trailer, so
    // its failure fails the encode too.
    const bool closed = EGifCloseFile(file, &error) == GIF_OK;
    if (!written || !closed)
        return {};
    return buffer;
}

} // namespace imaging
