#include "overflowhint.h"

#include "composition.h"
#include "editbox.h"
#include "warningmark.h"

#include <QAction>

namespace {

const char *const cutProperty = "cutAtCardEdge";
constexpr char SignName[] = "cutOffSign";

void mark(EditBox *box, bool cut)
{
    if (box->property(cutProperty).toBool() == cut)
        return;
    box->setProperty(cutProperty, cut);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, cut ? QColor(Qt::red) : QColor(Qt::black));
    box->setPalette(palette);
    box->setToolTip(cut ? OverflowHint::cutOffText() : QString());
    // Not by colour alone: a warning sign at the box's end, and the same words for a screen
    // reader, which hears of the change through the description.
    box->setAccessibleDescription(cut ? OverflowHint::cutOffText() : QString());
    if (cut) {
        auto *sign = new QAction(box);
        sign->setObjectName(QString::fromLatin1(SignName));
        widgets::showWarningMark(box, sign, OverflowHint::cutOffText());
    } else {
        delete box->findChild<QAction *>(QString::fromLatin1(SignName));
    }
}

} // namespace

OverflowHint::OverflowHint(CardUnits &card)
    : m_card(card)
{ }

QString OverflowHint::cutOffText()
{
    return QStringLiteral("这一行超出了名片的右边缘，超出的部分不会出现在名片上");
}

bool OverflowHint::isMarked(const EditBox *box)
{
    return box->property(cutProperty).toBool();
}

void OverflowHint::update()
{
    const QList<EditBox *> cut = linesPastCard(m_card);
    for (EditBox *box : m_card.textLineBoxes())
        mark(box, cut.contains(box));
}
