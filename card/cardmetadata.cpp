/*
 * Keeps a card's recipe (its lines, chosen template and shrinking) inside the card file, so the
 * card can be opened again. toJson writes the recipe as compact JSON; withRecipe embeds it as a
 * PNG text chunk or a GIF application block under a fixed keyword. readRecipe finds that block and
 * fromJson checks it strictly. Any out-of-range, unclean or wrongly typed field refuses the whole
 * recipe. Writing cleans and cuts texts, and clamps the position, to exactly what reading accepts,
 * so a card this code writes reads back.
 */
#include "cardmetadata.h"

#include "embeddedtext.h"
#include "untrustedtext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <cmath>

namespace card {

namespace metadata {

namespace {

// The PNG keyword and GIF identifier, built once, are shared by writing and reading so they always
// match.
const QByteArray Keyword(PngKeyword);
const QByteArray Identifier(GifIdentifier);

// A text as the recipe may hold it: what the reader would refuse is taken out (control
// characters and separators become blanks, as the window's fields make them anyway), and it is
// cut to the limit, never inside a surrogate pair nor after a joiner left with nothing to join.
QString writable(const QString &text, qsizetype limit)
{
    QString result = sys::cleanText(text);
    if (result.size() > limit) {
        // A low surrogate at the cut means its high half is the last kept unit, so the cut moves
        // one back: with limit 5 and a pair at 4–5, four units are kept. Cleaning again drops what
        // the cut left dangling.
        result.truncate(result.at(limit).isLowSurrogate() ? limit - 1 : limit);
        result = sys::cleanText(result);
    }
    return result;
}

std::optional<QString> readableText(const QJsonValue &value, qsizetype limit)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.size() > limit || !sys::isCleanText(text))
        return std::nullopt;
    return text;
}

std::optional<int> integerIn(const QJsonValue &value, int lowest, int highest)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The negated range test also fails for NaN, and the trunc test refuses fractions: 3.0 gives
    // 3, while 2.5 and 0 (below 1) give nothing.
    if (!(number >= lowest && number <= highest) || std::trunc(number) != number)
        return std::nullopt;
    return int(number);
}

} // namespace

QByteArray toJson(const CardRecipe &recipe)
{
    QJsonArray lines;
    for (const QString &line : recipe.lines)
        lines.append(writable(line, MaxLineLength));
    const QJsonObject chosen {
        {QStringLiteral("name"), writable(recipe.templateName, MaxTemplateNameLength)},
        {QStringLiteral("position"), std::clamp(recipe.templatePosition, 1, MaxTemplatePosition)},
    };
    QJsonObject object {
        {QStringLiteral("version"), CardRecipe::CurrentVersion},
        {QStringLiteral("template"), chosen},
        {QStringLiteral("lines"), lines},
    };
    // The key is written only when true; fromJson reads a missing key as false.
    if (recipe.shrinkToFit)
        object.insert(QStringLiteral("shrink"), true);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<CardRecipe> fromJson(const QByteArray &json)
{
    // An oversize text is refused before it is parsed.
    if (json.size() > MaxRecipeBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    CardRecipe recipe;
    const std::optional<int> version
        = integerIn(object.value(QLatin1String("version")), 1, CardRecipe::CurrentVersion);
    if (!version)
        return std::nullopt;
    recipe.version = *version;

    const QJsonValue chosen = object.value(QLatin1String("template"));
    if (!chosen.isObject())
        return std::nullopt;
    const std::optional<QString> name
        = readableText(chosen.toObject().value(QLatin1String("name")), MaxTemplateNameLength);
    const std::optional<int> position
        = integerIn(chosen.toObject().value(QLatin1String("position")), 1, MaxTemplatePosition);
    if (!name || !position)
        return std::nullopt;
    recipe.templateName = *name;
    recipe.templatePosition = *position;

    const QJsonValue lines = object.value(QLatin1String("lines"));
    // The array must hold exactly as many entries as CardRecipe's lines, neither more nor fewer.
    if (!lines.isArray() || lines.toArray().size() != qsizetype(recipe.lines.size()))
        return std::nullopt;
    const QJsonArray array = lines.toArray();
    for (std::size_t i = 0; i < recipe.lines.size(); ++i) {
        const std::optional<QString> line = readableText(array.at(qsizetype(i)), MaxLineLength);
        if (!line)
            return std::nullopt;
        recipe.lines[i] = *line;
    }

    const QJsonValue shrink = object.value(QLatin1String("shrink"));
    if (!shrink.isUndefined() && !shrink.isBool())
        return std::nullopt;
    recipe.shrinkToFit = shrink.toBool(false);
    return recipe;
}

QByteArray withRecipe(const QByteArray &file, CardFormat format, const CardRecipe &recipe)
{
    QByteArray written;
    switch (format) {
    case CardFormat::Png:
        written = imaging::withPngText(file, Keyword, toJson(recipe));
        break;
    case CardFormat::Gif:
        written = imaging::withGifApplicationData(file, Identifier, toJson(recipe));
        break;
    case CardFormat::Bmp:
    case CardFormat::Jpeg:
        break;
    }
    // BMP and JPEG carry no recipe, and an embedder that returns nothing leaves the file
    // unchanged, so the card is still written, only without its recipe.
    return written.isEmpty() ? file : written;
}

ReadRecipe readRecipe(const QByteArray &file)
{
    imaging::EmbeddedText found = imaging::pngText(file, Keyword, MaxRecipeBytes);
    // PNG is tried first, and GIF only when the bytes are not PNG.
    if (found.status == imaging::EmbeddedTextStatus::NotPngOrGif)
        found = imaging::gifApplicationData(file, Identifier, MaxRecipeBytes);
    switch (found.status) {
    case imaging::EmbeddedTextStatus::Found:
        break;
    case imaging::EmbeddedTextStatus::Absent:
    case imaging::EmbeddedTextStatus::NotPngOrGif:
    // A file broken before any recipe is a broken picture, not a broken card.
    case imaging::EmbeddedTextStatus::BrokenFile:
        return {RecipeStatus::Absent, std::nullopt};
    case imaging::EmbeddedTextStatus::Damaged:
    case imaging::EmbeddedTextStatus::TooLarge:
        return {RecipeStatus::Unreadable, std::nullopt};
    }
    std::optional<CardRecipe> recipe = fromJson(found.text);
    // A block that is found but fails fromJson counts as unreadable, not absent.
    return {recipe ? RecipeStatus::Found : RecipeStatus::Unreadable, std::move(recipe)};
}

} // namespace metadata

} // namespace card
