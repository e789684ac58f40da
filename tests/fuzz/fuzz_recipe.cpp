// Feeds bytes to the reader of a card file's recipe: the PNG chunk walk, the GIF block walk and
// the strict JSON reading behind them. A recipe read back is one that writes and reads again
// unchanged, holds no character the rule for text read from files refuses, and a found block is
// never larger than its limit.

#include "cardmetadata.h"
#include "embeddedtext.h"
#include "fuzzing.h"
#include "untrustedtext.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (fuzzing::quietQt(), true);
    (void)quiet;
    const QByteArray bytes = fuzzing::bytesOf(data, size);
    for (const imaging::EmbeddedText &found :
        {imaging::pngText(bytes, card::metadata::PngKeyword, card::metadata::MaxRecipeBytes),
            imaging::gifApplicationData(
                bytes, card::metadata::GifIdentifier, card::metadata::MaxRecipeBytes)}) {
        fuzzing::require(found.text.size() <= card::metadata::MaxRecipeBytes);
        fuzzing::require(
            found.status == imaging::EmbeddedTextStatus::Found || found.text.isEmpty());
    }
    // The input as a recipe's JSON as well, whatever file it came in.
    for (const std::optional<card::CardRecipe> &recipe :
        {card::metadata::readRecipe(bytes).recipe, card::metadata::fromJson(bytes)}) {
        if (!recipe)
            continue;
        const std::optional<card::CardRecipe> again
            = card::metadata::fromJson(card::metadata::toJson(*recipe));
        fuzzing::require(again && *again == *recipe);
        for (const QString &line : recipe->lines)
            fuzzing::require(
                line.size() <= card::metadata::MaxLineLength && sys::isCleanText(line));
        fuzzing::require(sys::isCleanText(recipe->templateName));
    }
    return 0;
}
