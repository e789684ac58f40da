// Feeds bytes to the planners of the formats the program decodes itself or through Qt (PNG,
// JPEG, GIF, BMP, ICO and CUR), with a small budget, and to the readers behind them: the PNG
// decoder and the plain BMP reader at a small drawn size, and the JPEG marker walk. The
// pictures module's formats are the other targets' work.

#include "bmpreader.h"
#include "fuzzing.h"
#include "jpegheader.h"
#include "pictureplan.h"
#include "pngreader.h"

#include <chrono>
#include <cstdint>

namespace {

using imaging::DecodeProblem;
using imaging::PictureKind;

bool isModuleKind(PictureKind kind)
{
    return kind == PictureKind::Webp || kind == PictureKind::Heif || kind == PictureKind::Tiff
        || kind == PictureKind::Svg;
}

imaging::DecodeBudget smallBudget()
{
    imaging::DecodeBudget budget;
    budget.memoryBytes = qint64(8) << 20;
    budget.pixels = fuzzing::DecodedPixels;
    budget.time = std::chrono::milliseconds(fuzzing::DecodeMs);
    return budget;
}

void readJpeg(const QByteArray &bytes)
{
    const std::optional<imaging::JpegHeader> header = imaging::readJpegHeader(bytes);
    if (header)
        fuzzing::require(header->width > 0 && header->height > 0 && header->components > 0
            && header->scans >= 0 && header->coefficientBlocks > 0);
}

void readPng(const QByteArray &bytes, const imaging::DecodePlan &plan)
{
    DecodeProblem problem = DecodeProblem::None;
    const QImage image = imaging::decodePng(
        bytes, std::chrono::milliseconds(fuzzing::DecodeMs), &problem, fuzzing::DrawnSize);
    // An interlaced picture comes whole, any other reduced towards the drawn size.
    if (!image.isNull())
        fuzzing::require(
            image.width() <= plan.declared.width() && image.height() <= plan.declared.height());
}

void readBmp(const QByteArray &bytes, bool planned)
{
    const std::optional<imaging::PlainBmp> layout = imaging::readPlainBmp(bytes);
    if (!layout)
        return;
    fuzzing::require(!layout->size.isEmpty() && layout->pixelsAt >= 0
        && layout->pixelsAt + layout->stride * layout->size.height() <= bytes.size());
    if (!planned)
        return;
    const QImage image = imaging::decodePlainBmp(bytes, *layout, fuzzing::DrawnSize);
    fuzzing::require(!image.isNull() && image.width() <= layout->size.width()
        && image.height() <= layout->size.height());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzing::bytesOf(data, size);
    readJpeg(bytes);
    const std::optional<PictureKind> kind = imaging::kindOf(bytes);
    if (!kind || isModuleKind(*kind))
        return 0;
    const imaging::DecodeBudget budget = smallBudget();
    DecodeProblem problem = DecodeProblem::None;
    const std::optional<imaging::DecodePlan> plan
        = imaging::planDecode(*kind, bytes, fuzzing::DrawnSize, budget, &problem);
    if (plan) {
        // A plan is within the budget it was made for.
        fuzzing::require(plan->kind == *kind && !plan->declared.isEmpty()
            && qint64(plan->declared.width()) * plan->declared.height() <= budget.pixels
            && plan->memoryBytes + bytes.size() <= budget.memoryBytes);
    } else {
        fuzzing::require(problem == DecodeProblem::Damaged || problem == DecodeProblem::TooLarge);
    }
    if (*kind == PictureKind::Png && plan)
        readPng(bytes, *plan);
    if (*kind == PictureKind::Bmp)
        readBmp(bytes, plan.has_value());
    return 0;
}
