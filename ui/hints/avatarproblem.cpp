#include "avatarproblem.h"

#include "cardmessages.h"
#include "composition.h"
#include "editbox.h"
#include "warningmark.h"
#include "windowmessages.h"

#include <QAction>

namespace ui {

AvatarProblem::AvatarProblem(QWidget *parent, CardUnits &card)
    : QLabel(parent)
    , m_card(card)
    , m_mark(new QAction(this))
{
    setObjectName(QStringLiteral("avatarProblem"));
    setWordWrap(true);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("头像提示"));
    m_mark->setObjectName(QStringLiteral("avatarProblemMark"));
    hide();
    connect(&card.document, &CardDocument::changed, this, &AvatarProblem::cardChanged);
}

void AvatarProblem::cardChanged()
{
    tell(avatarProblem(m_card));
}

void AvatarProblem::tell(imaging::PictureProblem problem)
{
    EditBox *box = m_card.编辑框5;
    // The same reasons as the command line gives.
    const QString reason = card::pictureProblemText(problem);
    if (reason == m_reason)
        return;
    m_reason = reason;
    if (m_shownOn.isEmpty()) {
        // What the box said before the problem, given back once it is gone.
        m_plainToolTip = box->toolTip();
        m_plainDescription = box->accessibleDescription();
    }
    if (reason.isEmpty()) {
        box->removeAction(m_mark);
        box->setToolTip(m_plainToolTip);
        box->setAccessibleDescription(m_plainDescription);
        m_shownOn.clear();
        hide();
        return;
    }
    // A file cut short still shows what was decoded of it.
    const bool partly = problem == imaging::PictureProblem::Incomplete;
    const QString told = avatarNotShownText(partly, reason);
    m_shownOn = told;
    // Only once a problem shows, not on the way to the first card: the icon takes a while.
    widgets::showWarningMark(box, m_mark, told);
    box->setToolTip(told);
    box->setAccessibleDescription(told);
    setText(told);
    resize(width(), heightForWidth(width()));
    show();
    raise();
}

} // namespace ui

#include "moc_avatarproblem.cpp"
