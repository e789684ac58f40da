// The field that holds a character no installed font can draw says which one, beside the
// overflow hint, for the eye and for a screen reader; a character some font has draws no hint.

#include "editbox.h"
#include "fieldhints.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QAction>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

QString fromUcs4(std::initializer_list<char32_t> characters)
{
    return QString::fromUcs4(std::data(characters), qsizetype(characters.size()));
}

class GlyphHintWindow : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        openWindow();
    }

    // Types the text into the box as the keyboard would, replacing what it held.
    void type(EditBox *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        // One character at a time, as an input method commits them.
        for (const char32_t character : text.toUcs4()) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&character, 1));
            QCoreApplication::sendEvent(box, &press);
        }
        QCoreApplication::processEvents();
    }

    static QAction *sign(EditBox *box) { return box->findChild<QAction *>("undrawnSign"); }
    static QString description(EditBox *box)
    {
        return QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description);
    }
};

TEST_F(GlyphHintWindow, NamesTheCharacterNoFontDrawsBesideTheOverflowHint)
{
    EditBox *position = card().编辑框3;
    // An Egyptian hieroglyph: a printable character, which the box takes from the keyboard, and
    // which none of the fonts the program installs has.
    const QString hieroglyph = ui::FieldHints::undrawnText({0x13000});
    EXPECT_TRUE(hieroglyph.contains("U+13000")) << qPrintable(hieroglyph);

    // Emoji and a rare character come from other installed fonts: no hint.
    type(position, fromUcs4({0x1F600, 0x20BB7}));
    EXPECT_EQ(sign(position), nullptr);
    EXPECT_TRUE(position->toolTip().isEmpty());

    type(position, fromUcs4({'x', 0x13000}));
    ASSERT_NE(sign(position), nullptr);
    EXPECT_EQ(sign(position)->toolTip(), hieroglyph);
    EXPECT_EQ(position->toolTip(), hieroglyph);
    EXPECT_EQ(description(position), hieroglyph);
    // Other fields are left alone.
    EXPECT_EQ(sign(card().编辑框1), nullptr);

    // Cut off as well: both hints say their words, each with its sign.
    type(position, QString(30, QChar(0x6C38)) + fromUcs4({0x13000}));
    EXPECT_TRUE(ui::FieldHints::isCut(position));
    EXPECT_NE(position->findChild<QAction *>("cutOffSign"), nullptr);
    EXPECT_NE(sign(position), nullptr);
    EXPECT_EQ(description(position), ui::FieldHints::cutOffText() + "\n" + hieroglyph);
    EXPECT_EQ(position->toolTip(), description(position));

    // Short again: the overflow hint goes, this one stays.
    type(position, fromUcs4({0x13000}));
    EXPECT_FALSE(ui::FieldHints::isCut(position));
    EXPECT_EQ(description(position), hieroglyph);

    // Fixed: nothing is left.
    type(position, QStringLiteral("版主"));
    EXPECT_EQ(sign(position), nullptr);
    EXPECT_TRUE(position->toolTip().isEmpty());
    EXPECT_TRUE(description(position).isEmpty());
}

} // namespace
