// Characters the card's font lacks: drawn from another installed font where one has them, and
// told apart where none does. Runs on the offscreen platform, with no widget; needs the font
// packages that scripts/install-deps.sh brings (an emoji font and a rare-CJK font).

#include "cardrenderer.h"
#include "defaultfont.h"
#include "glyphcoverage.h"
#include "templates.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <gtest/gtest.h>

using card::CardContent;
using card::CardLines;
using card::charactersNoFontDraws;
using card::defaultFont;
using card::linesWithUndrawnCharacters;
using card::loadBuiltinTemplates;
using card::MaxUndrawnReported;
using card::renderCard;
using card::模版信息;
using card::模版表;

namespace {

// What drawing the text really gives: the families of its glyph runs, and whether any glyph is
// the missing one (index 0, the empty box).
struct Drawn
{
    QStringList families;
    bool emptyBox = false;
};

Drawn drawn(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Drawn result;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        result.families << run.rawFont().familyName();
        result.emptyBox = result.emptyBox || run.glyphIndexes().contains(0);
    }
    return result;
}

QString fromUcs4(std::initializer_list<char32_t> characters)
{
    return QString::fromUcs4(std::data(characters), qsizetype(characters.size()));
}

struct Case
{
    const char *what;
    QString text;
    QList<char32_t> undrawn;
};

// U+0378 is unassigned and U+FDD0, U+2FFFE are noncharacters: no font will ever have them.
const Case Cases[] = {
    {"common Chinese and Latin", QStringLiteral("论坛昵称：Alice 苇舟"), {}},
    {"an emoji", fromUcs4({0x1F600, 0x1F980}), {}},
    {"an emoji sequence", fromUcs4({0x1F468, 0x200D, 0x1F469, 0x2764, 0xFE0F}), {}},
    {"a rare character", fromUcs4({0x20BB7, 0x91CE, 0x5BB6}), {}},
    {"what draws nothing", fromUcs4({'a', 0x200B, 0x200D, 0xFE0F, 0x0001, 0xE0001}), {}},
    {"unassigned, once each in order",
        fromUcs4({'a', 0xFDD0, 0x6C38, 0x0378, 0xFDD0, 0x2FFFE, 0x0378}),
        {0xFDD0, 0x0378, 0x2FFFE}},
};

TEST(CardGlyphs, FindsExactlyTheCharactersNoFontDraws)
{
    const QFont font = defaultFont();
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(charactersNoFontDraws(c.text, font), c.undrawn);
        // The answer agrees with drawing: a character is reported exactly when drawing it
        // alone gives the empty box.
        for (const char32_t character : c.text.toUcs4()) {
            if (QChar::category(character) == QChar::Other_Control)
                continue;
            const QString alone = QString::fromUcs4(&character, 1);
            EXPECT_EQ(drawn(alone, font).emptyBox, c.undrawn.contains(character))
                << "U+" << QString::number(character, 16).toStdString();
        }
    }
}

TEST(CardGlyphs, EmojiAndRareCharactersComeFromAnotherFont)
{
    const QFont font = defaultFont();
    const QString cardFace = drawn(QStringLiteral("论"), font).families.value(0);
    ASSERT_FALSE(cardFace.isEmpty());
    for (const QString &text : {fromUcs4({0x1F980}), fromUcs4({0x20BB7})}) {
        const Drawn result = drawn(text, font);
        EXPECT_FALSE(result.emptyBox) << text.toStdString();
        EXPECT_FALSE(result.families.contains(cardFace)) << text.toStdString();
    }

    // On the card as well: the rare character is not the box that an unassigned one gives.
    loadBuiltinTemplates();
    const 模版信息 &模版 = 模版表.front();
    const Picture background = imaging::loadPicture(模版.背景图片);
    CardContent content;
    content.lines[0] = fromUcs4({0x20BB7});
    const QImage rare = renderCard(模版, background, content, font);
    content.lines[0] = fromUcs4({0x0378});
    const QImage box = renderCard(模版, background, content, font);
    EXPECT_NE(rare, box);
}

TEST(CardGlyphs, ReportsAtMostAFewCharactersOfALongLine)
{
    QList<char32_t> characters;
    // The noncharacters U+FDD0 to U+FDEF: 32 of them.
    for (char32_t c = 0xFDD0; c <= 0xFDEF; ++c)
        characters << c;
    const QString text = QString::fromUcs4(characters.data(), characters.size()).repeated(100);
    EXPECT_EQ(charactersNoFontDraws(text, defaultFont()), characters.first(MaxUndrawnReported));
}

TEST(CardGlyphs, TellsWhichWrittenLinesHaveThem)
{
    CardLines lines;
    lines[0] = QStringLiteral("苇舟");
    lines[2] = fromUcs4({'x', 0x0378});
    lines[3] = QStringLiteral("   ");
    lines[4] = fromUcs4({0x1F600, 0xFDD0});
    const QList<std::pair<int, QList<char32_t>>> expected = {{2, {0x0378}}, {4, {0xFDD0}}};
    EXPECT_EQ(linesWithUndrawnCharacters(lines, defaultFont()), expected);
}

} // namespace
