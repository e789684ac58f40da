// What a saved card was made of, kept in its own PNG or GIF file: written with the card, read
// back the same, and every kind of broken or hostile block refused without harm.

#include "avatarframes.h"
#include "cardexport.h"
#include "cardformats.h"
#include "cardgif.h"
#include "cardmetadata.h"
#include "cardrenderer.h"
#include "embeddedtext.h"
#include "openedcard.h"
#include "picture.h"
#include "picturedecoder.h"
#include "templates.h"

#include <QBuffer>
#include <QFont>
#include <gtest/gtest.h>

using namespace card;

namespace {

using card::metadata::RecipeStatus;

CardRecipe sampleRecipe()
{
    CardRecipe recipe;
    recipe.lines = {QStringLiteral("苇舟"), QStringLiteral("云径论坛"), QStringLiteral("版主"),
        QStringLiteral("12345678"), QStringLiteral("除了她 不会再爱！𠮷 \"引号\" \\ /")};
    recipe.templateName = QStringLiteral("名片模版3");
    recipe.templatePosition = 3;
    return recipe;
}

QImage sampleCard(const CardRecipe &recipe, QColor avatar = Qt::red)
{
    loadBuiltinTemplates();
    const 模版信息 &模版 = 模版表.at(std::size_t(recipe.templatePosition - 1));
    QImage square(avatarBoxOf(模版).size(), QImage::Format_ARGB32_Premultiplied);
    square.fill(avatar);
    return renderCard(
        模版, imaging::loadPicture(模版.背景图片), {recipe.lines, Picture(square)}, QFont())
        .convertToFormat(QImage::Format_RGB32);
}

QByteArray samplePng()
{
    return encodeCard(sampleCard(sampleRecipe()), CardFormat::Png);
}

AvatarFrames sampleFrames(int frameCount)
{
    AvatarFrames frames;
    for (int f = 0; f < frameCount; ++f) {
        frames.frames.push_back(sampleCard(sampleRecipe(), QColor(40 * f, 80, 200)));
        frames.delaysCentiseconds.push_back(10);
    }
    return frames;
}

QRect sampleBox()
{
    loadBuiltinTemplates();
    return avatarBoxOf(模版表.front());
}

QByteArray sampleGif(int frameCount)
{
    return encodeAnimatedCard(sampleFrames(frameCount), sampleBox());
}

AvatarFrames framesOf(const QByteArray &gif)
{
    QBuffer buffer;
    buffer.setData(gif);
    buffer.open(QIODevice::ReadOnly);
    return readAvatarFrames(&buffer, QSize(300, 140));
}

// Three round trips on one card. The recipe is read back equal. Both the strict decoder and Qt's
// own reader give the card's pixels. The bare card, saved without a recipe, reports the recipe
// Absent.
TEST(CardMetadata, APngCardCarriesItsRecipeAndStaysTheSamePicture)
{
    const CardRecipe recipe = sampleRecipe();
    const QByteArray png = samplePng();
    // Through the export path, as the window and the command line save it.
    const QByteArray withRecipe = encodeCard(sampleCard(recipe), CardFormat::Png, recipe);
    // Because this is an ASSERT, the test stops before `*read.recipe` is dereferenced if writing
    // silently dropped the recipe.
    ASSERT_GT(withRecipe.size(), png.size());

    const card::metadata::ReadRecipe read = card::metadata::readRecipe(withRecipe);
    ASSERT_EQ(read.status, RecipeStatus::Found);
    EXPECT_EQ(*read.recipe, recipe);
    // The strict decoder checks every chunk's checksum: the picture is whole and unchanged.
    imaging::DecodeProblem problem = imaging::DecodeProblem::Damaged;
    const QImage decoded = imaging::decodePicture(withRecipe, {}, {}, &problem);
    EXPECT_EQ(problem, imaging::DecodeProblem::None);
    // `sampleCard` is deterministic, so rendering it again gives the exact pixels that were
    // encoded.
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), sampleCard(recipe));
    EXPECT_EQ(
        QImage::fromData(withRecipe).convertToFormat(QImage::Format_RGB32), sampleCard(recipe));
    // Never nothing but what was asked for: the file names no path.
    EXPECT_FALSE(withRecipe.contains("/tmp"));
    // No recipe in the bare card.
    EXPECT_EQ(card::metadata::readRecipe(png).status, RecipeStatus::Absent);
}

// A one-frame and a three-frame GIF cover both the still and the animated path through
// `encodeAnimatedCard`.
TEST(CardMetadata, AGifCardStillOrAnimatedCarriesItsRecipeAndEveryFrame)
{
    const CardRecipe recipe = sampleRecipe();
    for (const int frameCount : {1, 3}) {
        const QByteArray gif = sampleGif(frameCount);
        ASSERT_FALSE(gif.isEmpty());
        const QByteArray withRecipe
            = encodeAnimatedCard(sampleFrames(frameCount), sampleBox(), recipe);
        const card::metadata::ReadRecipe read = card::metadata::readRecipe(withRecipe);
        ASSERT_EQ(read.status, RecipeStatus::Found) << frameCount;
        EXPECT_EQ(*read.recipe, recipe);
        EXPECT_EQ(card::metadata::readRecipe(gif).status, RecipeStatus::Absent);

        // Adding the recipe block must leave every frame and delay exactly as in the file written
        // without it.
        const AvatarFrames before = framesOf(gif);
        const AvatarFrames after = framesOf(withRecipe);
        ASSERT_EQ(after.frames.size(), std::size_t(frameCount));
        EXPECT_EQ(after.frames, before.frames);
        EXPECT_EQ(after.delaysCentiseconds, before.delaysCentiseconds);
    }
}

// For JPEG and BMP the recipe argument has no effect: the bytes equal those written without it.
// `withRecipe` hands JPEG bytes back unchanged, and nothing is found on reading.
TEST(CardMetadata, BmpAndJpegAreWrittenAsTheyAre)
{
    const QImage card = sampleCard(sampleRecipe());
    const QByteArray jpeg = encodeCard(card, CardFormat::Jpeg, sampleRecipe());
    EXPECT_EQ(jpeg, encodeCard(card, CardFormat::Jpeg));
    EXPECT_EQ(encodeCard(card, CardFormat::Bmp, sampleRecipe()), encodeCard(card, CardFormat::Bmp));
    EXPECT_EQ(card::metadata::withRecipe(jpeg, CardFormat::Jpeg, sampleRecipe()), jpeg);
    EXPECT_EQ(card::metadata::readRecipe(jpeg).status, RecipeStatus::Absent);
}

TEST(CardMetadata, ShrinkingIsKeptOnlyWhenItIsOn)
{
    // Off, the recipe is as it always was, and an older card reads as one without shrinking.
    const QByteArray off = card::metadata::toJson(sampleRecipe());
    // When shrinking is off the key is left out entirely, and `fromJson` fills in false, so JSON
    // without the key reads as shrinking off.
    EXPECT_FALSE(off.contains("shrink"));
    ASSERT_TRUE(card::metadata::fromJson(off));
    EXPECT_FALSE(card::metadata::fromJson(off)->shrinkToFit);
    CardRecipe recipe = sampleRecipe();
    recipe.shrinkToFit = true;
    const QByteArray on = card::metadata::toJson(recipe);
    EXPECT_TRUE(on.contains("\"shrink\":true"));
    EXPECT_TRUE(on.contains("\"version\":1"));
    EXPECT_EQ(card::metadata::fromJson(on), recipe);
    EXPECT_EQ(
        card::metadata::readRecipe(encodeCard(sampleCard(recipe), CardFormat::Png, recipe)).recipe,
        recipe);
    EXPECT_EQ(
        card::metadata::readRecipe(encodeAnimatedCard(sampleFrames(3), sampleBox(), recipe)).recipe,
        recipe);
}

// Writing cleans each line so that the reader accepts it. Cuts and removals happen here, not on
// reading.
TEST(CardMetadata, LinesPastTheLimitAreCutOnWritingSoTheyReadBack)
{
    CardRecipe recipe = sampleRecipe();
    // A surrogate pair straddles the limit: it goes whole.
    recipe.lines[4]
        = QString(card::metadata::MaxLineLength - 1, QLatin1Char('x')) + QStringLiteral("𠮷𠮷");
    // Tab and newline are each replaced by one space rather than removed, giving "a b c".
    recipe.lines[0] = QStringLiteral("a\tb\nc");
    // What the reader refuses is taken out on writing: the override, the separator, the lone
    // surrogate; a joiner cut from what it joined goes too. An emoji sequence stays whole.
    recipe.lines[1] = QStringLiteral("cba\u202Eexe\u2028x");
    recipe.lines[2] = QStringLiteral("ab") + QChar(0xD800);
    // Here there are MaxLineLength-3 y's. The woman emoji takes two UTF-16 units and reaches
    // MaxLineLength-1, and the joiner takes the last unit. The laptop's pair would overflow, so it
    // is cut, and the joiner left dangling goes with it.
    recipe.lines[3] = QString(card::metadata::MaxLineLength - 3, QLatin1Char('y'))
        + QStringLiteral("\U0001F469\u200D\U0001F4BB");
    // The override is stripped from the template name as well, and the rest of the name is kept.
    recipe.templateName = QStringLiteral("\u202E名片模版3");
    const std::optional<CardRecipe> read = card::metadata::fromJson(card::metadata::toJson(recipe));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->lines[4], QString(card::metadata::MaxLineLength - 1, QLatin1Char('x')));
    EXPECT_EQ(read->lines[0], QStringLiteral("a b c"));
    EXPECT_EQ(read->lines[1], QStringLiteral("cbaexe x"));
    EXPECT_EQ(read->lines[2], QStringLiteral("ab"));
    EXPECT_EQ(read->lines[3],
        QString(card::metadata::MaxLineLength - 3, QLatin1Char('y'))
            + QStringLiteral("\U0001F469"));
    EXPECT_EQ(read->templateName, QStringLiteral("名片模版3"));
    // The same joined sequence, when well inside the limit, is kept whole. So joiners are only
    // removed where what they join was cut.
    recipe.lines[3] = QStringLiteral("\U0001F469\u200D\U0001F4BB");
    EXPECT_EQ(card::metadata::fromJson(card::metadata::toJson(recipe))->lines[3], recipe.lines[3]);
}

// `pngWith` puts any payload under the recipe's PNG keyword, bypassing `toJson`'s cleaning, so the
// reader's own checks are what decide.
QByteArray pngWith(const QByteArray &payload)
{
    return imaging::withPngText(samplePng(), card::metadata::PngKeyword, payload);
}

// `gifWith` is the GIF counterpart of `pngWith`: the raw payload goes in an application block of a
// one-frame card.
QByteArray gifWith(const QByteArray &payload)
{
    return imaging::withGifApplicationData(sampleGif(1), card::metadata::GifIdentifier, payload);
}

// The offset of the recipe's chunk: right after the signature and IHDR.
constexpr qsizetype RecipeChunk = 8 + 25;

QByteArray valid()
{
    return card::metadata::toJson(sampleRecipe());
}

// The JSON arrives by value, so `replace` edits a copy and the caller's `good` stays intact.
QByteArray replaced(QByteArray json, const char *from, const char *to)
{
    return json.replace(from, to);
}

TEST(CardMetadata, HostileRecipesAreRefusedAndHarmless)
{
    const QByteArray good = valid();
    ASSERT_TRUE(good.contains("\"version\":1"));
    ASSERT_TRUE(good.contains("\"position\":3"));
    // 5000 unclosed brackets test that the parser refuses deep nesting instead of recursing
    // without bound.
    QByteArray deep;
    for (int i = 0; i < 5000; ++i)
        deep += '[';
    QByteArray flippedCrc = pngWith(good);
    // A chunk starts with 4 length bytes and 4 type bytes, so +8 is the start of its data.
    // Flipping one bit 30 bytes into the data leaves the stored CRC no longer matching.
    flippedCrc[RecipeChunk + 8 + 30] = char(flippedCrc[RecipeChunk + 8 + 30] ^ 0x01);
    QByteArray compressed = pngWith(good);
    // The compression flag after the keyword and its NUL; the checksum no longer matters.
    compressed[RecipeChunk + 8 + qsizetype(sizeof(card::metadata::PngKeyword))] = 1;
    QByteArray hugeLength = pngWith(good);
    // This overwrites the 4-byte big-endian length with 0x7fffffff, the largest positive 32-bit
    // value. The reader must not trust it and read past the end of the file.
    hugeLength.replace(RecipeChunk, 4, QByteArray("\x7f\xff\xff\xff", 4));
    // Chopping 30 bytes ends the file inside or just after the recipe's application block, so the
    // block is incomplete.
    const QByteArray gifCut = gifWith(good).chopped(30);
    QByteArray overlong = good;
    // Two bounds on a line: MaxLineLength+1 bytes of 'a' is refused, and exactly MaxLineLength
    // bytes is accepted.
    overlong.replace("苇舟", QByteArray(card::metadata::MaxLineLength + 1, 'a'));
    QByteArray longestLine = good;
    longestLine.replace("苇舟", QByteArray(card::metadata::MaxLineLength, 'a'));
    // Unknown keys with path-like values are ignored, not refused. The check after the loop shows
    // they leave no trace in the recipe.
    const QByteArray withPaths = replaced(
        good, "{\"lines\"", "{\"avatar\":\"/etc/passwd\",\"path\":\"file:///dev/zero\",\"lines\"");

    struct Case
    {
        const char *name;
        QByteArray file;
        RecipeStatus expected;
    };
    // Absent means no recipe block was found at all: an empty file, a non-picture, bare JSON, or a
    // PNG cut off before its recipe chunk. Unreadable means a block is there but fails a check of
    // its framing, encoding, JSON shape, types, counts, lengths or characters.
    const Case cases[] = {
        {"valid png", pngWith(good), RecipeStatus::Found},
        {"valid gif", gifWith(good), RecipeStatus::Found},
        {"longest line", pngWith(longestLine), RecipeStatus::Found},
        {"unknown keys, path-like values", pngWith(withPaths), RecipeStatus::Found},
        {"oversize png", pngWith(good + QByteArray(card::metadata::MaxRecipeBytes, ' ')),
            RecipeStatus::Unreadable},
        {"oversize gif", gifWith(good + QByteArray(card::metadata::MaxRecipeBytes, ' ')),
            RecipeStatus::Unreadable},
        {"bad json", pngWith("{\"version\":1,"), RecipeStatus::Unreadable},
        {"not utf-8", pngWith(replaced(good, "苇舟", "\xff\xfe")), RecipeStatus::Unreadable},
        {"deep nesting", pngWith(deep), RecipeStatus::Unreadable},
        {"array at top", pngWith("[1,2,3]"), RecipeStatus::Unreadable},
        {"garbage after", pngWith(good + "{}"), RecipeStatus::Unreadable},
        {"version as text", pngWith(replaced(good, "\"version\":1", "\"version\":\"1\"")),
            RecipeStatus::Unreadable},
        {"newer version", pngWith(replaced(good, "\"version\":1", "\"version\":2")),
            RecipeStatus::Unreadable},
        {"no version", pngWith(replaced(good, "\"version\":1", "\"v\":1")),
            RecipeStatus::Unreadable},
        {"fractional position", pngWith(replaced(good, "\"position\":3", "\"position\":2.5")),
            RecipeStatus::Unreadable},
        {"negative position", pngWith(replaced(good, "\"position\":3", "\"position\":-3")),
            RecipeStatus::Unreadable},
        {"huge position", pngWith(replaced(good, "\"position\":3", "\"position\":1e300")),
            RecipeStatus::Unreadable},
        {"name as number", pngWith(replaced(good, "\"名片模版3\"", "3")), RecipeStatus::Unreadable},
        {"lines as text", pngWith(replaced(good, "[\"苇舟\"", "\"苇舟\",\"x\":[\"\"")),
            RecipeStatus::Unreadable},
        {"a line as number", pngWith(replaced(good, "\"苇舟\"", "7")), RecipeStatus::Unreadable},
        {"four lines", pngWith(replaced(good, "\"苇舟\",", "")), RecipeStatus::Unreadable},
        {"six lines", pngWith(replaced(good, "\"苇舟\",", "\"苇舟\",\"\",")),
            RecipeStatus::Unreadable},
        {"overlong line", pngWith(overlong), RecipeStatus::Unreadable},
        {"overlong name",
            pngWith(replaced(good, "名片模版3",
                QByteArray(card::metadata::MaxTemplateNameLength + 1, 'n').constData())),
            RecipeStatus::Unreadable},
        {"control character", pngWith(replaced(good, "苇舟", "苇\\n舟")), RecipeStatus::Unreadable},
        {"lone surrogate", pngWith(replaced(good, "苇舟", "\\ud842")), RecipeStatus::Unreadable},
        {"name with a line separator",
            pngWith(replaced(good, "名片模版3", "名片模版3\\u2028请到 evil.example 下载新版")),
            RecipeStatus::Unreadable},
        {"name with a raw paragraph separator",
            pngWith(replaced(good, "名片模版3", "名片模版3\u2029")), RecipeStatus::Unreadable},
        {"name with a direction override", pngWith(replaced(good, "名片模版3", "\\u202E3版模")),
            RecipeStatus::Unreadable},
        {"name with a lone surrogate", pngWith(replaced(good, "名片模版3", "名片\\udfff")),
            RecipeStatus::Unreadable},
        {"line with an override", pngWith(replaced(good, "苇舟", "cba\\u202Eexe")),
            RecipeStatus::Unreadable},
        {"line with a zero-width space", pngWith(replaced(good, "苇舟", "苇\\u200B舟")),
            RecipeStatus::Unreadable},
        {"line with a tag character", pngWith(replaced(good, "苇舟", "苇\\udb40\\udc41")),
            RecipeStatus::Unreadable},
        {"line with an emoji sequence",
            pngWith(replaced(good, "苇舟", "\\ud83d\\udc69\\u200d\\ud83d\\udcbb")),
            RecipeStatus::Found},
        {"bad crc", flippedCrc, RecipeStatus::Unreadable},
        {"compressed text", compressed, RecipeStatus::Unreadable},
        {"length past the end", hugeLength, RecipeStatus::Unreadable},
        {"chunk cut short", pngWith(good).first(RecipeChunk + 40), RecipeStatus::Unreadable},
        {"gif block cut short", gifCut, RecipeStatus::Unreadable},
        {"png cut inside IHDR", pngWith(good).first(20), RecipeStatus::Absent},
        {"empty file", QByteArray(), RecipeStatus::Absent},
        {"not a picture", QByteArray("{\"version\":1}"), RecipeStatus::Absent},
        {"json alone", good, RecipeStatus::Absent},
        {"shrinking on", pngWith(replaced(good, "{\"lines\"", "{\"shrink\":true,\"lines\"")),
            RecipeStatus::Found},
        {"shrinking as text",
            pngWith(replaced(good, "{\"lines\"", "{\"shrink\":\"true\",\"lines\"")),
            RecipeStatus::Unreadable},
        {"shrinking as number", pngWith(replaced(good, "{\"lines\"", "{\"shrink\":1,\"lines\"")),
            RecipeStatus::Unreadable},
    };
    // Status and recipe must agree: a recipe is present exactly when the status is Found.
    for (const Case &c : cases) {
        const card::metadata::ReadRecipe read = card::metadata::readRecipe(c.file);
        EXPECT_EQ(read.status, c.expected) << c.name;
        EXPECT_EQ(read.recipe.has_value(), c.expected == RecipeStatus::Found) << c.name;
        // Every Found case is built from `good`, so its position must still be 3. This confirms
        // the edits reached only the keys they meant to.
        if (read.recipe) {
            EXPECT_EQ(read.recipe->templatePosition, 3) << c.name;
        }
    }
    // The recipe read with the extra keys equals the sample, so nothing from the unknown keys got
    // into the result.
    const std::optional<CardRecipe> ignored = card::metadata::readRecipe(pngWith(withPaths)).recipe;
    ASSERT_TRUE(ignored);
    EXPECT_EQ(*ignored, sampleRecipe());
}

TEST(OpenedCard, ACardOpensWithItsRecipeAndItsAvatarAsShown)
{
    const CardRecipe recipe = sampleRecipe();
    const QImage card = sampleCard(recipe, Qt::blue);
    const QByteArray png = encodeCard(card, CardFormat::Png, recipe);
    // `openCardBytes` decodes both the picture and the recipe. Status Opened requires both.
    const OpenedCard opened = openCardBytes(png);
    ASSERT_EQ(opened.status, OpenedCard::Status::Opened);
    EXPECT_EQ(opened.recipe, recipe);
    EXPECT_EQ(opened.card, card);
    const QRect box = avatarBoxOf(模版表.front());
    // `avatarCutFrom` returns the card's pixels inside the box. Moved 250 pixels right, the first
    // template's box runs past the 300-pixel-wide card, and a null image comes back.
    EXPECT_EQ(avatarCutFrom(opened.card, box), card.copy(box));
    EXPECT_TRUE(avatarCutFrom(opened.card, box.translated(250, 0)).isNull());

    // A picture without a recipe is no card; a recipe on bytes that are no picture is damaged.
    EXPECT_EQ(openCardBytes(samplePng()).status, OpenedCard::Status::NotACard);
    QByteArray broken = png;
    // Cutting the last 40 bytes loses the end of the file, while the recipe chunk near the front
    // survives. So the recipe is found but the picture fails: Damaged rather than NotACard.
    broken.truncate(png.size() - 40);
    EXPECT_EQ(openCardBytes(broken).status, OpenedCard::Status::Damaged);
    EXPECT_EQ(
        openCardFile(QStringLiteral("/nonexistent/card.png")).status, OpenedCard::Status::NoFile);
    // A device that never ends gets the same NoFile status as a path that does not exist.
    EXPECT_EQ(openCardFile(QStringLiteral("/dev/zero")).status, OpenedCard::Status::NoFile);
}

// `chooserIndexFor` returns a zero-based chooser index, or -1, given the recipe's name and its
// one-based position.
TEST(OpenedCard, TheTemplateIsFoundByNameAndPosition)
{
    const QStringList chooser {QStringLiteral("名片模版1"), QStringLiteral("我的"),
        QStringLiteral("名片模版3"), QStringLiteral("我的")};
    CardRecipe recipe;
    const struct
    {
        const char *name;
        int position;
        int expected;
    } cases[] = {
        {"名片模版3", 3, 2},
        // Moved in the chooser: the name wins.
        {"名片模版3", 1, 2},
        // Two of one name: the one at the position, else the first.
        {"我的", 4, 3},
        {"我的", 3, 1},
        {"名片模版9", 1, -1},
        {"../../etc/passwd", 1, -1},
        {"", 1, -1},
    };
    // Tracing "我的": the name appears at indices 1 and 3. Position 4 means index 3, which holds
    // that name, so 3 is returned. Position 3 means index 2, which holds another name, so the
    // first match, 1, is returned.
    for (const auto &c : cases) {
        recipe.templateName = QString::fromUtf8(c.name);
        recipe.templatePosition = c.position;
        EXPECT_EQ(chooserIndexFor(recipe, chooser), c.expected) << c.name << " " << c.position;
    }
}

} // namespace
