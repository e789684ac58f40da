#pragma once

namespace widgets {

// Installs, once, what Qt's accessibility (AT-SPI on Linux) needs to tell this folder's own
// units apart: a hyperlink box is a focusable link named by its caption that opens on its
// default action; a label is static text that reads its lines; a drawing board is one graphic,
// named and described by the window, whose inner boards are part of its picture. The units'
// constructors call it.
void installAccessibleUnits();

} // namespace widgets
