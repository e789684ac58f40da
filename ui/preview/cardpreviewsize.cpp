#include "cardpreviewsize.h"

#include "drawingboard.h"

#include <algorithm>

namespace ui {

QSize shownCardSize(QSize card, QSize frame)
{
    if (card.isEmpty() || frame.isEmpty()
        || (card.width() <= frame.width() && card.height() <= frame.height()))
        return card;
    return card.scaled(frame, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QPointF cardPointOn(const DrawingBoard &board, QPointF boardPoint)
{
    // The picture fills the client area, inside a one-pixel border where the board has one.
    const qreal frame = board.border() ? 1 : 0;
    const QSize client = board.clientSize();
    const QSize card = board.pictureSize();
    if (client.isEmpty())
        return boardPoint - QPointF(frame, frame);
    return QPointF((boardPoint.x() - frame) * card.width() / client.width(),
        (boardPoint.y() - frame) * card.height() / client.height());
}

} // namespace ui
