/*
 * Opens a saved card for editing. The embedded recipe is read first, then the size the header
 * declares is checked against the card limits, and only then are the pixels decoded. An oversized
 * picture is refused without being decoded. The outcome is a status, plus the recipe and an RGB32
 * image when opening succeeds. The helpers cut the avatar back out and find the recipe's template
 * in the chooser.
 */
#include "openedcard.h"

#include "files.h"
#include "picturedecoder.h"
#include "pngreader.h"
#include "templatefile.h"

#include <QSize>

namespace card {

namespace {

// The picture's size as its header declares it (PNG's IHDR, GIF's logical screen); empty when
// the header is no PNG or GIF one.
QSize declaredSize(const QByteArray &bytes)
{
    if (const std::optional<imaging::PngHeader> png = imaging::readPngHeader(bytes))
        return {png->width, png->height};
    // The GIF logical screen's width and height are little-endian at bytes 6–9. Bytes 0x90, 0x01
    // give 400.
    if (bytes.size() >= 10 && (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))) {
        const auto byte = [&](int at) {
            return int(static_cast<unsigned char>(bytes[at]));
        };
        return {byte(6) | byte(7) << 8, byte(8) | byte(9) << 8};
    }
    return {};
}

} // namespace

OpenedCard openCardBytes(const QByteArray &bytes)
{
    OpenedCard opened;
    const metadata::ReadRecipe read = metadata::readRecipe(bytes);
    // A file with no recipe is sorted by its first bytes: "BM" marks a bitmap, and anything else
    // is not a card.
    if (read.status == metadata::RecipeStatus::Absent) {
        opened.status
            = bytes.startsWith("BM") ? OpenedCard::Status::Bitmap : OpenedCard::Status::NotACard;
        return opened;
    }
    // An unreadable recipe comes without a value, so it ends here as damaged.
    if (!read.recipe) {
        opened.status = OpenedCard::Status::Damaged;
        return opened;
    }
    const QSize declared = declaredSize(bytes);
    // A recipe inside a file whose header is no PNG or GIF, or that declares a zero side, counts
    // as damaged.
    if (declared.isEmpty()) {
        opened.status = OpenedCard::Status::Damaged;
        return opened;
    }
    if (declared.width() > MaxCardWidth || declared.height() > MaxCardHeight) {
        opened.status = OpenedCard::Status::TooLarge;
        return opened;
    }
    const QImage card = imaging::decodePicture(bytes);
    if (card.isNull()) {
        opened.status = OpenedCard::Status::Damaged;
        return opened;
    }
    opened.status = OpenedCard::Status::Opened;
    opened.recipe = *read.recipe;
    opened.card = card.convertToFormat(QImage::Format_RGB32);
    return opened;
}

OpenedCard openCardFile(const QString &path)
{
    const std::optional<sys::FileContents> contents
        = sys::readRegularFile(path, metadata::MaxCardFileBytes);
    // A file that cannot be read, or is larger than MaxCardFileBytes, gives a default-constructed
    // OpenedCard.
    if (!contents)
        return {};
    return openCardBytes(contents->bytes);
}

QImage avatarCutFrom(const QImage &card, QRect avatarBox)
{
    // A box only partly inside the card gives a null image; it is not clipped.
    if (avatarBox.isEmpty() || !card.rect().contains(avatarBox))
        return {};
    return card.copy(avatarBox);
}

int chooserIndexFor(const CardRecipe &recipe, const QStringList &chooserNames)
{
    // The position is one-based. The name must match at that place; otherwise the first item with
    // that name anywhere is used, and -1 means none. Example: position 3 with the name moved to
    // index 5 gives 5.
    const qsizetype atPosition = recipe.templatePosition - 1;
    if (atPosition >= 0 && atPosition < chooserNames.size()
        && chooserNames.at(atPosition) == recipe.templateName)
        return int(atPosition);
    return int(chooserNames.indexOf(recipe.templateName));
}

} // namespace card
