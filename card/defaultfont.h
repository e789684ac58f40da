#pragma once

#include <QFont>

namespace card {

// The font of every unit that names none, and of the card's text lines: a crisp, regular Song
// face with characters 12 pixels high. Families are named one by one, since one that is not
// installed would silently fall back to a Latin face. The window and the command line draw the
// card in it alike.
QFont defaultFont();

} // namespace card
