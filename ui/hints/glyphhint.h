#pragma once

#include "cardunits.h"

#include <QList>
#include <QString>

// Marks the edit boxes whose text has characters that no installed font can draw, so that they
// would be empty boxes on the card: a warning sign at the box's end names them, and the box's
// tooltip and accessible description say the same beside what the overflow hint says. Runs after
// the overflow hint, on every composition.
class GlyphHint
{
public:
    explicit GlyphHint(CardUnits &card);

    void update();

    // The words for these characters: each shown and by its code point, since the box itself
    // cannot draw it either.
    static QString undrawnText(const QList<char32_t> &characters);

private:
    CardUnits &m_card;
};
