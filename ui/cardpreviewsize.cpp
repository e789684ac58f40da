/*
 * Shrinks a card into the preview frame only when it spills over, and never below one pixel.
 */
#include "cardpreviewsize.h"

#include <algorithm>

QSize shownCardSize(QSize card, QSize frame)
{
    if (card.isEmpty() || frame.isEmpty()
        || (card.width() <= frame.width() && card.height() <= frame.height()))
        return card;
    return card.scaled(frame, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}
