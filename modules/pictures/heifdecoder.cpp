/*
 * Reads the primary picture of a HEIF container held in memory, either just for its size and alpha
 * or fully decoded to interleaved RGB or RGBA and shrunk row by row to the drawn size. Both paths
 * open the container through openPrimary, which caps the side length so oversize pictures fail
 * while the container is read. The three deleters free libheif's context, handle and image on
 * every return. decodeHeif sets its problem to Damaged first and clears it only on success, so
 * each early return reports Damaged unless it sets TooLarge.
 */
#include "heifdecoder.h"

#include "boxreducer.h"
#include "pictureformats.h"

#include <algorithm>
#include <libheif/heif.h>
#include <memory>
#include <vector>

namespace imaging {

namespace {

// Larger sides are refused by libheif while it reads the container, before any decode.
constexpr int LargestHeifSide = 16384;

struct ContextDeleter
{
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleDeleter
{
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter
{
    void operator()(heif_image *image) const { heif_image_release(image); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using Image = std::unique_ptr<heif_image, ImageDeleter>;

// The context reads from the bytes without copying them: they outlive it.
struct Primary
{
    Context context;
    Handle handle;
};

std::optional<Primary> openPrimary(const QByteArray &bytes)
{
    Context context(heif_context_alloc());
    if (!context)
        return std::nullopt;
    // A larger side makes the read below fail, so readHeifHeader gives nothing and decodeHeif
    // reports Damaged, not TooLarge.
    heif_context_set_maximum_image_size_limit(context.get(), LargestHeifSide);
    // The context points into the bytes, so the QByteArray must outlive the returned Primary; both
    // callers hold it for their whole call.
    if (heif_context_read_from_memory_without_copy(
            context.get(), bytes.constData(), size_t(bytes.size()), nullptr)
            .code
        != heif_error_Ok)
        return std::nullopt;
    heif_image_handle *handle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &handle).code != heif_error_Ok)
        return std::nullopt;
    // Handle is declared after context, so it is released before the context it came from.
    return Primary {std::move(context), Handle(handle)};
}

} // namespace

std::optional<HeifHeader> readHeifHeader(const QByteArray &bytes)
{
    if (!isHeif(bytes))
        return std::nullopt;
    const std::optional<Primary> primary = openPrimary(bytes);
    if (!primary)
        return std::nullopt;
    const QSize size(heif_image_handle_get_width(primary->handle.get()),
        heif_image_handle_get_height(primary->handle.get()));
    // A zero width or height counts as no picture.
    if (size.isEmpty())
        return std::nullopt;
    return HeifHeader {size, heif_image_handle_has_alpha_channel(primary->handle.get()) != 0};
}

QImage decodeHeif(const QByteArray &bytes, QSize drawnSize, DecodeProblem &problem)
{
    problem = DecodeProblem::Damaged;
    const std::optional<Primary> primary = openPrimary(bytes);
    if (!primary)
        return {};
    heif_image *decoded = nullptr;
    // Interleaved RGB, or RGBA with unassociated alpha: 3 or 4 bytes a pixel next to the
    // decoder's own planes.
    const bool alpha = heif_image_handle_has_alpha_channel(primary->handle.get()) != 0;
    const int channels = alpha ? 4 : 3;
    const heif_error error = heif_decode_image(primary->handle.get(), &decoded, heif_colorspace_RGB,
        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
    // Takes ownership before the error check, so whatever libheif returned is freed on every path.
    const Image image(decoded);
    // The subcode is checked whatever the code, so a tripped security limit reads as TooLarge.
    if (error.code == heif_error_Memory_allocation_error
        || error.subcode == heif_suberror_Security_limit_exceeded) {
        problem = DecodeProblem::TooLarge;
        return {};
    }
    if (error.code != heif_error_Ok)
        return {};
    int stride = 0;
    const uint8_t *pixels
        = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const QSize size(heif_image_get_width(image.get(), heif_channel_interleaved),
        heif_image_get_height(image.get(), heif_channel_interleaved));
    if (!pixels || size.isEmpty())
        return {};
    // The header's size is what the budget was checked against: a picture coded larger than it
    // says is no honest file (the decode itself ran within the helper's own ceiling).
    const QSize declared(heif_image_handle_get_width(primary->handle.get()),
        heif_image_handle_get_height(primary->handle.get()));
    if (size.width() > declared.width() || size.height() > declared.height()) {
        problem = DecodeProblem::TooLarge;
        return {};
    }
    BoxReducer reducer(size, drawnSize);
    if (reducer.isNull()) {
        problem = DecodeProblem::TooLarge;
        return {};
    }
    // One row buffer is reused; an RGBA pixel (255, 0, 0, 128) enters the reducer premultiplied as
    // about (128, 0, 0, 128).
    std::vector<QRgb> row(size_t(size.width()));
    for (int y = 0; y < size.height(); ++y) {
        // The stride may exceed width times channels, so each row starts at its own offset.
        const uint8_t *in = pixels + qsizetype(y) * stride;
        for (int x = 0; x < size.width(); ++x, in += channels)
            row[size_t(x)] = qPremultiply(qRgba(in[0], in[1], in[2], alpha ? in[3] : 0xFF));
        reducer.addRow(row.data());
    }
    problem = DecodeProblem::None;
    return reducer.result();
}

} // namespace imaging
