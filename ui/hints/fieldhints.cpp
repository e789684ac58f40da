/*
 * Keeps the marks on each line field in step with the card document. On each change of the
 * document, update finds the boxes whose line runs past the card's edge and the characters the
 * composing font cannot draw, and mark turns these into the box's text colour, its warning signs,
 * its tooltip and its accessible description. The last state is kept as properties on the box
 * itself, so mark can compare against it and touch the box only when something differs. isCut
 * reads back the same property.
 */
#include "fieldhints.h"

#include "cardmessages.h"
#include "cardunits.h"
#include "composition.h"
#include "drawingboard.h"
#include "editbox.h"
#include "glyphcoverage.h"
#include "warningmark.h"
#include "windowmessages.h"

#include <QAction>
#include <QStringList>

namespace ui {

namespace {

// Whether the box is marked cut; mark compares against it so that the palette and sign change only
// when it flips, and isCut reads it.
const char *const CutProperty = "cutAtCardEdge";
constexpr char CutSignName[] = "cutOffSign";
constexpr char UndrawnSignName[] = "undrawnSign";

// The sign of one kind at the box's end, with its text; none for an empty text.
void showSign(EditBox *box, const char *name, const QString &text)
{
    // Found by its object name, so a later call reuses the sign an earlier one made instead of
    // adding a second.
    auto *sign = box->findChild<QAction *>(QString::fromLatin1(name));
    if (text.isEmpty()) {
        // Deleting a null pointer does nothing, so clearing a box that has no sign needs no check.
        delete sign;
        return;
    }
    if (!sign) {
        sign = new QAction(box);
        sign->setObjectName(QString::fromLatin1(name));
    }
    widgets::showWarningMark(box, sign, text);
}

void mark(EditBox *box, bool cut, const QString &undrawn)
{
    // A box that was cut and stays cut keeps its palette and sign untouched.
    if (box->property(CutProperty).toBool() != cut) {
        box->setProperty(CutProperty, cut);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Text, cut ? QColor(Qt::red) : QColor(Qt::black));
        box->setPalette(palette);
        // Not by colour alone: the sign says it too.
        showSign(box, CutSignName, cut ? FieldHints::cutOffText() : QString());
    }
    // The undrawn words are kept as a property under the sign's own name; comparing them keeps the
    // sign from being rebuilt on every keystroke.
    if (box->property(UndrawnSignName).toString() != undrawn) {
        box->setProperty(UndrawnSignName, undrawn);
        showSign(box, UndrawnSignName, undrawn);
    }

    // Set only when they change: each change of the description is an event for a screen
    // reader, which hears of the marks through it.
    QStringList notes;
    if (cut)
        notes << FieldHints::cutOffText();
    if (!undrawn.isEmpty())
        notes << undrawn;
    // Cut-off words first, then the undrawn ones; with neither, the text is empty and clears the
    // tooltip and description.
    const QString text = notes.join(QLatin1Char('\n'));
    if (box->toolTip() != text)
        box->setToolTip(text);
    if (box->accessibleDescription() != text)
        box->setAccessibleDescription(text);
}

} // namespace

// Parented to the preview frame, so it is deleted with it; no marks are set until the document
// first changes.
FieldHints::FieldHints(CardUnits &card)
    : QObject(card.画板1)
    , m_card(card)
{
    setObjectName(QStringLiteral("fieldHints"));
    connect(&card.document, &CardDocument::changed, this, &FieldHints::update);
}

QString FieldHints::cutOffText()
{
    return lineCutOffText();
}

QString FieldHints::undrawnText(const QList<char32_t> &characters)
{
    return undrawnGlyphsText(characters);
}

bool FieldHints::isCut(const EditBox *box)
{
    return box->property(CutProperty).toBool();
}

void FieldHints::update()
{
    const QList<EditBox *> cut = linesPastCard(m_card);
    const QFont font = m_card.合成画板->font();
    const card::CardLines &lines = m_card.document.lines();
    const auto boxes = m_card.textLineBoxes();
    // Box i shows document line i, so the document must hold at least as many lines as there are
    // boxes.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const QString &text = lines[i];
        // Blank or whitespace-only lines skip the font check: a line of two spaces gives no list,
        // and its undrawn sign is removed.
        const QList<char32_t> undrawn = text.trimmed().isEmpty()
            ? QList<char32_t>()
            : card::charactersNoFontDraws(text, font);
        mark(
            boxes[i], cut.contains(boxes[i]), undrawn.isEmpty() ? QString() : undrawnText(undrawn));
    }
}

} // namespace ui

#include "moc_fieldhints.cpp"
