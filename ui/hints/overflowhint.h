#pragma once

#include "cardunits.h"

#include <QString>

class EditBox;

// Marks the edit boxes whose card line runs past the card's right edge: their text turns red,
// a warning sign shows at the box's end, and a tooltip and the box's accessible description say
// the line is cut off there. Typing goes on as ever; the marks follow each
// composition.
class OverflowHint
{
public:
    explicit OverflowHint(CardUnits &card);

    // Looks at the card last composed; cheap enough to run on every keystroke.
    void update();

    static QString cutOffText();
    // Whether the box is marked as cut off at the card's edge.
    static bool isMarked(const EditBox *box);

private:
    CardUnits &m_card;
};
