/*
 * Marks the line boxes whose own text has characters the composed card's font cannot draw. update
 * reads each box's text, asks charactersNoFontDraws for those characters, and markUndrawn adds,
 * updates or removes the sign and rewrites the tooltip and description. Those also carry the
 * overflow words when OverflowHint::isMarked reports the box, so the overflow marks must already
 * be set for both notes to show.
 */
#include "glyphhint.h"

#include "drawingboard.h"
#include "editbox.h"
#include "glyphcoverage.h"
#include "overflowhint.h"
#include "warningmark.h"

#include <QAction>
#include <QStringList>

namespace {

constexpr char UndrawnSignName[] = "undrawnSign";

void markUndrawn(EditBox *box, const QString &undrawn)
{
    // Found by object name, so each update reuses the sign it made before.
    auto *sign = box->findChild<QAction *>(QString::fromLatin1(UndrawnSignName));
    if (undrawn.isEmpty()) {
        delete sign;
    } else {
        if (!sign) {
            sign = new QAction(box);
            sign->setObjectName(QString::fromLatin1(UndrawnSignName));
        }
        widgets::showWarningMark(box, sign, undrawn);
    }

    // One tooltip and one description for both hints. Set only when they change: each change of
    // the description is an event for a screen reader.
    QStringList notes;
    // Overflow words first, then the undrawn ones; with neither, the empty text clears both.
    if (OverflowHint::isMarked(box))
        notes << OverflowHint::cutOffText();
    if (!undrawn.isEmpty())
        notes << undrawn;
    const QString text = notes.join(QLatin1Char('\n'));
    if (box->toolTip() != text)
        box->setToolTip(text);
    if (box->accessibleDescription() != text)
        box->setAccessibleDescription(text);
}

} // namespace

GlyphHint::GlyphHint(CardUnits &card)
    : m_card(card)
{ }

QString GlyphHint::undrawnText(const QList<char32_t> &characters)
{
    // Each character is quoted and given its code point in upper-case hex, padded to four digits:
    // 0x41 gives U+0041, while 0x1F600 keeps all five.
    QStringList named;
    for (const char32_t c : characters) {
        named << QStringLiteral("“%1”(U+%2)")
                     .arg(QString::fromUcs4(&c, 1),
                         QString::number(quint32(c), 16)
                             .toUpper()
                             .rightJustified(4, QLatin1Char('0')));
    }
    // A list of MaxUndrawnReported characters or more gets a trailing 等 after the names.
    const QString more = characters.size() >= MaxUndrawnReported ? QStringLiteral("等") : QString();
    return QStringLiteral("本机没有能显示%1%2的字体，它们在名片上会是空框")
        .arg(named.join(QStringLiteral("、")), more);
}

void GlyphHint::update()
{
    const QFont font = m_card.合成画板->font();
    for (EditBox *box : m_card.textLineBoxes()) {
        const QString text = box->text();
        // A whitespace-only box skips the font check and so loses its sign.
        const QList<char32_t> undrawn
            = text.trimmed().isEmpty() ? QList<char32_t>() : charactersNoFontDraws(text, font);
        markUndrawn(box, undrawn.isEmpty() ? QString() : undrawnText(undrawn));
    }
}
