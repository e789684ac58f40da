/*
 * Turns a line box's text red while its card line runs past the card's right edge and sets the
 * box's tooltip to say so; update recomputes the cut boxes each time, and mark changes a box only
 * when its stored cut property flips.
 */
#include "overflowhint.h"

#include "composition.h"
#include "editbox.h"

namespace {

const char *const cutProperty = "cutAtCardEdge";

void mark(EditBox *box, bool cut)
{
    if (box->property(cutProperty).toBool() == cut)
        return;
    box->setProperty(cutProperty, cut);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, cut ? QColor(Qt::red) : QColor(Qt::black));
    box->setPalette(palette);
    box->setToolTip(cut ? OverflowHint::cutOffText() : QString());
}

} // namespace

OverflowHint::OverflowHint(CardUnits &card)
    : m_card(card)
{ }

QString OverflowHint::cutOffText()
{
    return QStringLiteral("这一行超出了名片的右边缘，超出的部分不会出现在名片上");
}

void OverflowHint::update()
{
    const QList<EditBox *> cut = linesPastCard(m_card);
    for (EditBox *box : m_card.textLineBoxes())
        mark(box, cut.contains(box));
}
