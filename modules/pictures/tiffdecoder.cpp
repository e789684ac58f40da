/*
 * Reads TIFF from memory through libtiff, serving the bytes with callbacks over a MemoryFile and
 * keeping libtiff's messages quiet. readTiffHeader opens the first directory for its size, a
 * buffer size and a band height. decodeTiff opens the bytes again and pulls bands of rows through
 * libtiff's RGBA interface. It converts them to QRgb and feeds each row to a BoxReducer, checking
 * the deadline before every band.
 */
#include "tiffdecoder.h"

#include "boxreducer.h"
#include "decodeclock.h"
#include "pictureformats.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <tiffio.h>
#include <vector>

namespace imaging {

namespace {

// No one allocation of libtiff's may take more, whatever a directory declares.
constexpr tmsize_t LargestAllocation = 64 << 20;
// Bands are at least this tall, so files with short strips are not read a few rows per call: 8-row
// strips still give 64-row bands.
constexpr int LeastBandRows = 64;

struct MemoryFile
{
    // Held by reference, so the QByteArray must outlive the TIFF handle; each caller declares the
    // MemoryFile before the Tiff, so the Tiff is closed first.
    const QByteArray &bytes;
    toff_t at = 0;
};

tmsize_t readMemory(thandle_t handle, void *data, tmsize_t size)
{
    auto *file = static_cast<MemoryFile *>(handle);
    // Bytes left after the position, zero once it is at or past the end: 100 bytes at position 90,
    // asked for 32, give 10.
    const toff_t left
        = file->at < toff_t(file->bytes.size()) ? toff_t(file->bytes.size()) - file->at : 0;
    const tmsize_t count = tmsize_t(std::min<toff_t>(toff_t(size), left));
    if (count > 0)
        std::memcpy(data, file->bytes.constData() + file->at, size_t(count));
    file->at += toff_t(count);
    return count;
}
// The file is opened read-only, so any write is reported as failed.
tmsize_t writeNothing(thandle_t, void *, tmsize_t)
{
    return -1;
}
toff_t seekMemory(thandle_t handle, toff_t offset, int whence)
{
    auto *file = static_cast<MemoryFile *>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = file->at;
    else if (whence == SEEK_END)
        base = toff_t(file->bytes.size());
    // The position may be set anywhere; readMemory then gives whatever lies between it and the
    // end.
    file->at = base + offset;
    return file->at;
}
// The bytes belong to the caller, so closing releases nothing.
int closeNothing(thandle_t)
{
    return 0;
}
toff_t sizeOfMemory(thandle_t handle)
{
    return toff_t(static_cast<MemoryFile *>(handle)->bytes.size());
}
// A broken file is answered by a null picture, not by lines on the terminal.
int quietly(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

// Lets unique_ptr close the handle; it is not called for a null one.
struct TiffCloser
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};
using Tiff = std::unique_ptr<TIFF, TiffCloser>;

Tiff openTiff(MemoryFile &file)
{
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (!options)
        return {};
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, LargestAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietly, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietly, nullptr);
    // "m": no memory mapping; the bytes are read through the functions above.
    Tiff tiff(TIFFClientOpenExt("avatar", "rm", &file, readMemory, writeNothing, seekMemory,
        closeNothing, sizeOfMemory, nullptr, nullptr, options));
    // Freed whether or not the open succeeded; a failed open gives a null Tiff.
    TIFFOpenOptionsFree(options);
    return tiff;
}

} // namespace

std::optional<TiffHeader> readTiffHeader(const QByteArray &bytes)
{
    if (!isTiff(bytes))
        return std::nullopt;
    MemoryFile file {bytes};
    const Tiff tiff = openTiff(file);
    uint32_t width = 0, height = 0;
    char message[1024] = {};
    // Both sides must fit an int for QSize, and TIFFRGBAImageOK must accept the layout, or there
    // is no header.
    if (!tiff || !TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width)
        || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0
        || width > 0x7FFFFFFF || height > 0x7FFFFFFF || !TIFFRGBAImageOK(tiff.get(), message))
        return std::nullopt;
    TiffHeader header;
    header.size = QSize(int(width), int(height));
    uint32_t rowsPerPiece = 0;
    if (TIFFIsTiled(tiff.get())) {
        TIFFGetField(tiff.get(), TIFFTAG_TILELENGTH, &rowsPerPiece);
        header.bufferBytes = qint64(TIFFTileSize64(tiff.get()));
    } else {
        if (!TIFFGetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, &rowsPerPiece))
            rowsPerPiece = height;
        // Bytes for one strip: 3000-byte rows in 16-row strips need 48000, and a rows-per-strip of
        // zero counts the whole height.
        header.bufferBytes = qint64(TIFFScanlineSize64(tiff.get()))
            * std::min<qint64>(rowsPerPiece == 0 ? height : rowsPerPiece, height);
    }
    // A band holds whole strips or tile rows: libtiff decodes a strip from its start for every
    // band that reads from it.
    header.bandRows
        = int(std::clamp<qint64>(std::max<qint64>(rowsPerPiece, LeastBandRows), 1, height));
    return header;
}

QImage decodeTiff(const QByteArray &bytes, QSize drawnSize, std::chrono::milliseconds time,
    DecodeProblem &problem)
{
    problem = DecodeProblem::Damaged;
    const std::optional<TiffHeader> header = readTiffHeader(bytes);
    if (!header)
        return {};
    MemoryFile file {bytes};
    const Tiff tiff = openTiff(file);
    char message[1024] = {};
    TIFFRGBAImage reader;
    if (!tiff || !TIFFRGBAImageBegin(&reader, tiff.get(), 0, message))
        return {};
    // Rows come top row first, whatever orientation the file records.
    reader.req_orientation = ORIENTATION_TOPLEFT;
    const QSize size = header->size;
    BoxReducer reducer(size, drawnSize);
    std::vector<uint32_t> band;
    if (!reducer.isNull())
        band.resize(size_t(size.width()) * size_t(header->bandRows));
    std::vector<QRgb> row(size_t(size.width()));
    const DecodeClock deadline(time);
    bool whole = !reducer.isNull();
    // whole starts false for a null reducer, so no band is read and the result is empty with
    // Damaged.
    for (int top = 0; whole && top < size.height(); top += header->bandRows) {
        if (deadline.hasExpired()) {
            problem = DecodeProblem::TooSlow;
            whole = false;
            break;
        }
        // The last band may be shorter: 150 rows in 64-row bands are read as 64, 64, then 22.
        const int rows = std::min(header->bandRows, size.height() - top);
        reader.row_offset = top;
        reader.col_offset = 0;
        if (!TIFFRGBAImageGet(&reader, band.data(), uint32_t(size.width()), uint32_t(rows))) {
            whole = false;
            break;
        }
        for (int y = 0; y < rows; ++y) {
            // libtiff gives associated (premultiplied) alpha, red in the lowest byte.
            const uint32_t *in = band.data() + size_t(y) * size_t(size.width());
            for (int x = 0; x < size.width(); ++x)
                row[size_t(x)] = qRgba(int(TIFFGetR(in[x])), int(TIFFGetG(in[x])),
                    int(TIFFGetB(in[x])), int(TIFFGetA(in[x])));
            reducer.addRow(row.data());
        }
    }
    // Ended on every path once begun, including failed or stopped ones.
    TIFFRGBAImageEnd(&reader);
    if (!whole)
        return {};
    problem = DecodeProblem::None;
    return reducer.result();
}

} // namespace imaging
