#pragma once

#include "cardunits.h"

#include <QString>

// Saves the card that the preview shows where the user chooses, in the format of the chosen
// dialog entry or of the extension typed (BMP unless either says otherwise). A file that cannot
// be written is reported, and an existing file is never left half written. Returns the path
// written, or empty when the user cancelled or the file could not be written.
QString 保存名片(CardUnits &units);
