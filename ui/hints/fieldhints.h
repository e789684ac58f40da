#pragma once

#include <QList>
#include <QObject>
#include <QString>

class EditBox;

namespace ui {

struct CardUnits;

// Marks the line fields whose line the card cannot show whole: one that runs past the card's
// right edge (its text turns red and a warning sign shows at the box's end) and one with
// characters that no installed font draws, so that they would be empty boxes on the card (a
// second sign names them). The box's tooltip and accessible description say both, in that
// order. Typing goes on as ever; the marks follow the card's document.
class FieldHints : public QObject
{
    Q_OBJECT

public:
    explicit FieldHints(CardUnits &card);

    static QString cutOffText();
    // The words for these characters: each shown and by its code point, since the box itself
    // cannot draw it either.
    static QString undrawnText(const QList<char32_t> &characters);
    // Whether the box is marked as cut off at the card's edge.
    static bool isCut(const EditBox *box);

private:
    // Cheap enough to run on every keystroke.
    void update();

    CardUnits &m_card;
};

} // namespace ui
