#pragma once

#include "cardunits.h"
#include "picture.h"

#include <QLabel>
#include <QString>

class QAction;

namespace ui {

// Tells why the avatar box's path draws the built-in avatar, or only the part of a picture that
// was in the file: a warning icon in the box (not colour alone), a line under the buttons, and
// the box's tooltip and accessible description, so that sighted, keyboard and screen-reader
// users all hear it. An empty box, a whole picture, or one still being decoded tell nothing.
class AvatarProblem : public QLabel
{
    Q_OBJECT

public:
    AvatarProblem(QWidget *parent, CardUnits &card);

    // Tells this problem, or nothing for None; the line wraps and takes the height its text
    // needs, so the whole reason shows in the narrow settings frame.
    void tell(imaging::PictureProblem problem);
    QString reason() const { return m_reason; }

private:
    // Shows what the box's path gives now, on each change of the card.
    void cardChanged();

    CardUnits &m_card;
    QAction *m_mark;
    QString m_reason;
    // The text told now, empty while nothing is told.
    QString m_shownOn;
    QString m_plainToolTip;
    QString m_plainDescription;
};

} // namespace ui
