#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace card {

// The formats a card can be saved in, in the order of the save dialog's entries.
enum class CardFormat { Bmp = 0, Png, Jpeg, Gif };

namespace formats {

// What the program knows of each card format, in one place.
struct FormatEntry
{
    CardFormat format;
    // The extension a card's file is given, and another one the format is known by.
    const char *extension;
    const char *otherExtension;
    // The save dialog's entry.
    const char *dialogEntry;
    const char *mimeType;
    // The file carries the card's recipe (cardmetadata.h), so that it can be opened again.
    bool carriesRecipe;
};
const std::array<FormatEntry, 4> &formatTable();
const FormatEntry &entryOf(CardFormat format);

// The save dialog's format unless the user says otherwise.
inline constexpr CardFormat DefaultSaveFormat = CardFormat::Bmp;
// The command line's batch format unless --format says otherwise.
inline constexpr CardFormat DefaultBatchFormat = CardFormat::Png;

// The extension a format's file is given: bmp, png, jpg, gif.
QString extensionOf(CardFormat format);
// The format a name or an extension (bmp, png, jpg, jpeg, gif; any case) names.
std::optional<CardFormat> formatNamed(const QString &name);
// The MIME type of a format's file.
QString mimeTypeOf(CardFormat format);
// Every format's extension, in the table's order, joined by sep: "bmp、png、jpg、gif".
QString extensionList(const QString &separator);

// The save dialog's entries; BMP comes first and is the default.
QString saveFilter();
// The avatar dialog's entries: BMP, JPEG and GIF first, then every format the avatar is drawn
// from, in lower and upper case, then every file.
QString avatarFilter();
// The avatar dialog's entry of every format the avatar is drawn from.
inline constexpr char AllPicturesEntry[] = "所有图片";

// The format a card saved at path is written in: a known extension typed by the user wins,
// otherwise the chosen entry (counted from 0) decides.
CardFormat formatFor(const QString &path, int filterIndex);

} // namespace formats

} // namespace card
