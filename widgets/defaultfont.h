#pragma once

#include <QFont>

namespace widgets {

// The font of every unit that names none, and of text written on boards: a crisp, regular Song
// face with characters 12 pixels high. Families are named one by one, since one that is not
// installed would silently fall back to a Latin face.
QFont defaultFont();

} // namespace widgets
