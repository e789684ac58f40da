/*
 * Makes the two extra boards that composition draws on by copying the preview frame, then strips
 * and hides both before any card exists.
 */
#include "cardboards.h"

#include "drawingboard.h"

namespace ui {

void makeCardBoards(CardUnits &units)
{
    units.显示画板 = units.画板1->copy();
    units.合成画板 = units.画板1->copy();
    units.显示画板->setObjectName(QStringLiteral("显示画板"));
    units.合成画板->setObjectName(QStringLiteral("合成画板"));
    for (DrawingBoard *board : {units.显示画板, units.合成画板}) {
        board->setBackgroundPicture({});
        board->setBorder(0);
        board->hide();
    }
    units.显示画板->setParent(units.画板1);
}

} // namespace ui
