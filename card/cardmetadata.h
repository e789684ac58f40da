#pragma once

#include "cardformats.h"
#include "cardrenderer.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace card {

// What a saved card was made of, kept inside its own PNG or GIF file so that the card can be
// opened again and changed: the five lines and the template, by the name and position it had
// in the chooser. Nothing else goes in: no file path, nothing that is not on the card.
struct CardRecipe
{
    static constexpr int CurrentVersion = 1;

    CardLines lines;
    // The chooser's item text, e.g. "名片模版1", and its one-based position there.
    QString templateName;
    int templatePosition = 1;
    int version = CurrentVersion;
    // Long lines written smaller to fit the card; without it, the card is cut as ever.
    bool shrinkToFit = false;

    bool operator==(const CardRecipe &) const = default;
};

namespace metadata {

// The recipe's bytes in a file are at most this many; more is refused unread.
inline constexpr qsizetype MaxRecipeBytes = 16 * 1024;
// A line or a template name longer than this is refused on reading and cut on writing (the
// window's fields hold 100 characters).
inline constexpr qsizetype MaxLineLength = 256;
inline constexpr qsizetype MaxTemplateNameLength = 128;
inline constexpr int MaxTemplatePosition = 9999;
// A file larger than this is not read for a recipe.
// (An animated card of a hundred frames takes a few megabytes.)
inline constexpr qint64 MaxCardFileBytes = qint64(16) << 20;

// The PNG chunk's keyword and the GIF application extension's identifier.
inline constexpr char PngKeyword[] = "namecard:card";
inline constexpr char GifIdentifier[] = "NAMECARDrcp";

// The recipe as a compact JSON object:
//   {"version":1,"template":{"name":"名片模版1","position":1},"lines":["…","…","…","…","…"]}
// with "shrink":true after the lines when long lines shrink: absent means they do not, so a
// card without it reads as before, and an older reader ignores the key.
// Lines and name longer than their limits are cut and characters that rule refuses are taken
// out, so what is written can always be read back.
QByteArray toJson(const CardRecipe &recipe);

// The recipe from its JSON, checked against that fixed schema: a version this program knows,
// exactly five lines, each a string of at most MaxLineLength characters that the rule for text
// read from files (sys::firstFault) finds clean, a name of at most MaxTemplateNameLength and a
// position within 1 .. MaxTemplatePosition, and "shrink" a boolean if it is there. Keys it does not
// know are ignored; nothing when anything else is off.
std::optional<CardRecipe> fromJson(const QByteArray &json);

// The card file's bytes with the recipe in them, for PNG and GIF; other formats' bytes, and
// bytes that are no PNG or GIF file, come back as they are.
QByteArray withRecipe(const QByteArray &file, CardFormat format, const CardRecipe &recipe);

// What reading a file's recipe found.
enum class RecipeStatus {
    Found,
    // A PNG or GIF without a recipe, or any other file: a picture like any other.
    Absent,
    // A recipe is there but cannot be used: broken, too large, or not what this program writes.
    Unreadable,
};

struct ReadRecipe
{
    RecipeStatus status = RecipeStatus::Absent;
    std::optional<CardRecipe> recipe;
};

// The recipe inside a PNG or GIF file's bytes, which may be anything. Bounded: only the file's
// block structure is walked, and a recipe block larger than MaxRecipeBytes is refused.
ReadRecipe readRecipe(const QByteArray &file);

} // namespace metadata

} // namespace card
