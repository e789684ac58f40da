// The one rule for text read from files: what it refuses, what it keeps, how a text is cleaned
// and how a name is set apart in a sentence of the program's own.

#include "untrustedtext.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

// Builds a QString from raw UTF-16 units, so that a test can hold lone surrogates, which a string
// literal cannot give.
QString fromUtf16(std::initializer_list<char16_t> units)
{
    return QString(reinterpret_cast<const QChar *>(std::data(units)), qsizetype(units.size()));
}

// Each row gives a text, the UTF-16 index where firstFault must stop and the code point it must
// report. In the last row the emoji takes indices 0 and 1 as a surrogate pair, so the override is
// found at 2.
TEST(UntrustedText, RefusesWhatIsNotDrawnAsItself)
{
    const struct
    {
        const char *what;
        QString text;
        qsizetype at;
        // The whole code point, not a code unit: the tag character sits at index 1 but is reported
        // as 0xE0041.
        char32_t character;
    } refused[] = {
        {"a line feed", QStringLiteral("a\nb"), 1, 0x0A},
        {"a tab", QStringLiteral("\tb"), 0, 0x09},
        {"a null", QString(QChar(0)) + "x", 0, 0x00},
        {"a C1 control", QStringLiteral("a\u0085"), 1, 0x85},
        {"a right-to-left override", QStringLiteral("cba\u202Eexe"), 3, 0x202E},
        {"a left-to-right embedding", QStringLiteral("\u202Aab"), 0, 0x202A},
        {"a first-strong isolate", QStringLiteral("a\u2068b"), 1, 0x2068},
        {"a right-to-left mark", QStringLiteral("a\u200Fb"), 1, 0x200F},
        {"an Arabic letter mark", QStringLiteral("a\u061Cb"), 1, 0x061C},
        {"a zero-width space", QStringLiteral("ad\u200Bmin"), 2, 0x200B},
        {"a byte order mark", QStringLiteral("\uFEFFab"), 0, 0xFEFF},
        {"a soft hyphen", QStringLiteral("a\u00ADb"), 1, 0xAD},
        {"a line separator", QStringLiteral("名片\u2028注入"), 2, 0x2028},
        {"a paragraph separator", QStringLiteral("a\u2029"), 1, 0x2029},
        {"a tag character", QStringLiteral("a\U000E0041"), 1, 0xE0041},
        {"a noncharacter", QStringLiteral("a\uFFFE"), 1, 0xFFFE},
        {"a lone high surrogate", fromUtf16({u'a', 0xD800, u'b'}), 1, 0xD800},
        {"a lone low surrogate", fromUtf16({0xDC00, u'b'}), 0, 0xDC00},
        {"a high surrogate at the end", fromUtf16({u'a', 0xD83D}), 1, 0xD83D},
        {"a joiner at the start", QStringLiteral("\u200Dab"), 0, 0x200D},
        {"a joiner at the end", QStringLiteral("ab\u200D"), 2, 0x200D},
        {"a joiner between blanks", QStringLiteral("a \u200D b"), 2, 0x200D},
        {"a joiner before a digit", QStringLiteral("a\u200D1"), 1, 0x200D},
        {"a joiner beside a lone surrogate", fromUtf16({u'a', 0x200D, 0xDC00}), 1, 0x200D},
        {"after a good pair", QStringLiteral("\U0001F600\u202E"), 2, 0x202E},
    };
    // For every row, the first fault must match, isCleanText must agree that the text is unclean,
    // and cleaning it must leave nothing that is refused.
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        const std::optional<sys::TextFault> fault = sys::firstFault(c.text);
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->at, c.at);
        EXPECT_EQ(fault->character, c.character);
        EXPECT_FALSE(sys::isCleanText(c.text));
        // Cleaned, nothing refused is left.
        EXPECT_TRUE(sys::isCleanText(sys::cleanText(c.text)))
            << sys::cleanText(c.text).toStdString();
    }
}

// A joiner between emoji or inside a word, a non-joiner, combining marks and the empty string all
// pass. Cleaning such a text must return it unchanged.
TEST(UntrustedText, KeepsWritingOfEveryKind)
{
    const QString kept[] = {
        QStringLiteral("苇舟 云径论坛 版主"),
        QStringLiteral("除了她 不会再爱！"),
        QStringLiteral("\U00020BB7野家"),
        QStringLiteral("שלום עולם"),
        QStringLiteral("مرحبا"),
        QStringLiteral("e\u0301 \u0915\u094D\u0937"),
        // Emoji: with a skin tone, a family joined, a flag with its variation selector.
        QStringLiteral("\U0001F44D\U0001F3FD"),
        QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"),
        QStringLiteral("\U0001F3F3\uFE0F\u200D\U0001F308"),
        QStringLiteral("\U0001F9D1\U0001F3FD\u200D\U0001F680"),
        // A non-joiner and a joiner inside words.
        QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"),
        QStringLiteral("\u0915\u094D\u200D\u0937"),
        QString(),
    };
    for (const QString &text : kept) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(sys::firstFault(text));
        EXPECT_EQ(sys::cleanText(text), text);
    }
}

// The second argument lets CR LF through. U+2028 and a tab are still refused when it is true.
TEST(UntrustedText, LineBreaksPassOnlyWhenAsked)
{
    EXPECT_FALSE(sys::firstFault(QStringLiteral("a\r\nb"), true));
    EXPECT_TRUE(sys::firstFault(QStringLiteral("a\r\nb"), false));
    EXPECT_TRUE(sys::firstFault(QStringLiteral("a\u2028b"), true));
    EXPECT_TRUE(sys::firstFault(QStringLiteral("a\tb"), true));
}

TEST(UntrustedText, CleaningSeparatesWordsAndDropsTheInvisible)
{
    // Breaking characters turn into a space, so the words on each side stay apart. Each one
    // becomes its own space: "a\tb\nc" gives "a b c".
    EXPECT_EQ(sys::cleanText(QStringLiteral("名片\u2028注入")), QStringLiteral("名片 注入"));
    EXPECT_EQ(sys::cleanText(QStringLiteral("a\tb\nc")), QStringLiteral("a b c"));
    // Invisible characters are dropped with no space in their place. The override and the lone
    // surrogate simply vanish.
    EXPECT_EQ(sys::cleanText(QStringLiteral("cba\u202Eexe")), QStringLiteral("cbaexe"));
    EXPECT_EQ(sys::cleanText(fromUtf16({u'a', 0xD800, u'b'})), QStringLiteral("ab"));
    // characterCode pads to at least four hex digits (0x9 gives U+0009) and keeps a fifth when
    // there is one (U+E0041).
    EXPECT_EQ(sys::characterCode(0x202E), QStringLiteral("U+202E"));
    EXPECT_EQ(sys::characterCode(0xE0041), QStringLiteral("U+E0041"));
    EXPECT_EQ(sys::characterCode(0x9), QStringLiteral("U+0009"));
}

TEST(UntrustedText, ANameIsIsolatedAndCannotEndItsIsolation)
{
    // isolateName wraps the name in U+2068 (first-strong isolate) and U+2069 (pop directional
    // isolate).
    EXPECT_EQ(sys::isolateName(QStringLiteral("晚霞")), QStringLiteral("\u2068晚霞\u2069"));
    // A name that would close the isolation early, override the sentence or break the line
    // loses those characters: one isolate opens and one closes, at the ends.
    const QString hostile = sys::isolateName(QStringLiteral("a\u2069\u202Eb\u2028c\u2066"));
    // U+2069, U+202E and U+2066 are removed and U+2028 becomes a space, so the name turns into "ab
    // c". The counts below show that no isolate from the name is left inside.
    EXPECT_EQ(hostile, QStringLiteral("\u2068ab c\u2069"));
    EXPECT_EQ(hostile.count(QChar(0x2068)), 1);
    EXPECT_EQ(hostile.count(QChar(0x2069)), 1);
    EXPECT_TRUE(hostile.endsWith(QChar(0x2069)));
}

} // namespace
