/*
 * Turns a card picture, or an animated card's frames, into a file's bytes and writes them.
 * encodeCard picks the still encoder by format, and encodeAnimatedCard makes the GIF; of these,
 * only PNG and GIF have the recipe added after encoding, through metadata::withRecipe. exportCard,
 * exportBytes and exportAnimatedCard all end in written, which turns empty bytes into a "not
 * drawn" refusal and the save's outcome into an ExportResult.
 */
#include "cardexport.h"

#include "cardgif.h"
#include "cardmessages.h"
#include "files.h"
#include "jpegwriter.h"
#include "stillwriters.h"

#include <QImage>

namespace card {

namespace {

// At full chroma, 95 keeps the card's small text within 38 dB of the card on every template.
constexpr int JpegQuality = 95;

// Empty bytes never reach saveFile, so a card that could not be encoded leaves any earlier file as
// it was.
ExportResult written(const QString &path, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {ExportResult::Status::Failed, cardRefusalText({CardProblem::NotDrawn})};
    const sys::SaveResult saved = sys::saveFile(path, bytes);
    switch (saved.outcome) {
    case sys::SaveOutcome::Saved:
        return {ExportResult::Status::Saved, {}};
    case sys::SaveOutcome::SavedUnconfirmed:
        return {ExportResult::Status::SavedUnconfirmed, saved.reason};
    case sys::SaveOutcome::Failed:
        break;
    }
    // Failed breaks out of the switch to here; a failure with no reason from saveFile gets the
    // generic write-failure text.
    return {
        ExportResult::Status::Failed, saved.reason.isEmpty() ? writeFailedText() : saved.reason};
}

} // namespace

QByteArray encodeCard(const QImage &card, CardFormat format,
    const std::optional<CardRecipe> &recipe, imaging::PngEffort pngEffort)
{
    if (card.isNull())
        return {};
    // GIF yields empty bytes, so exportCard with CardFormat::Gif ends as Failed with the "not
    // drawn" message.
    switch (format) {
    case CardFormat::Bmp:
        return imaging::encodeBmp(card);
    case CardFormat::Png: {
        // The card is opaque; an alpha channel would only make the file bigger.
        const QByteArray png
            = imaging::encodePng(card.convertToFormat(QImage::Format_RGB32), pngEffort);
        // BMP and JPEG leave the recipe out.
        return recipe ? metadata::withRecipe(png, format, *recipe) : png;
    }
    case CardFormat::Jpeg:
        // Qt's writer subsamples the chroma, which smears coloured strokes of one pixel.
        return imaging::encodeJpeg(card, JpegQuality);
    case CardFormat::Gif:
        break;
    }
    return {};
}

QByteArray encodeAnimatedCard(
    const AvatarFrames &frames, QRect avatarBox, const std::optional<CardRecipe> &recipe)
{
    const QByteArray gif = encodeCardGif(frames.frames, frames.delaysCentiseconds, avatarBox);
    return recipe ? metadata::withRecipe(gif, CardFormat::Gif, *recipe) : gif;
}

ExportResult exportCard(const QImage &card, const QString &path, CardFormat format,
    const std::optional<CardRecipe> &recipe, imaging::PngEffort pngEffort)
{
    return written(path, encodeCard(card, format, recipe, pngEffort));
}

ExportResult exportBytes(const QString &path, const QByteArray &bytes)
{
    return written(path, bytes);
}

ExportResult exportAnimatedCard(const AvatarFrames &frames, QRect avatarBox, const QString &path,
    const std::optional<CardRecipe> &recipe)
{
    return written(path, encodeAnimatedCard(frames, avatarBox, recipe));
}

} // namespace card
