#pragma once

#include "avatarframes.h"
#include "cardformats.h"
#include "cardmetadata.h"
#include "stillwriters.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <optional>

class QImage;

namespace card {

// What became of writing a card's file.
struct ExportResult
{
    enum class Status {
        // The card is in place and on the medium.
        Saved,
        // The card has replaced the file, but could not be confirmed on the medium.
        SavedUnconfirmed,
        // Nothing was replaced: any earlier file is whole.
        Failed,
    };
    Status status = Status::Failed;
    // Why the card is not saved or not confirmed, in Chinese; empty when saved.
    QString message;

    bool inPlace() const { return status != Status::Failed; }
};

// The card's file in a still format (BMP, PNG or JPEG); empty for GIF, which
// encodeAnimatedCard makes, or for a null card. Given the card's recipe, a PNG carries it, so
// that the card can be opened again (cardmetadata.h). A PNG is compressed with the effort given:
// fast for cards made many at a time, as the command line makes them.
QByteArray encodeCard(const QImage &card, CardFormat format,
    const std::optional<CardRecipe> &recipe = {},
    imaging::PngEffort pngEffort = imaging::PngEffort::Fast);

// The card's frames as a GIF: one frame is a still GIF card, more loop for ever. Given the
// card's recipe, the GIF carries it.
QByteArray encodeAnimatedCard(
    const AvatarFrames &frames, QRect avatarBox, const std::optional<CardRecipe> &recipe = {});

// Writes the card as a whole file at path, atomically and durably: an existing file is either
// replaced whole or left as it was. Every card the program saves passes its recipe. This is the
// one card a member saves from the window, so a PNG is made as small as it can be by default.
ExportResult exportCard(const QImage &card, const QString &path, CardFormat format,
    const std::optional<CardRecipe> &recipe = {},
    imaging::PngEffort pngEffort = imaging::PngEffort::Best);
// Writes a card's file bytes likewise; empty bytes are a card that was not made.
ExportResult exportBytes(const QString &path, const QByteArray &bytes);
ExportResult exportAnimatedCard(const AvatarFrames &frames, QRect avatarBox, const QString &path,
    const std::optional<CardRecipe> &recipe = {});

} // namespace card
