#pragma once

#include "cardunits.h"

// Saves the card that the preview shows as a BMP file where the user chooses. A file that
// cannot be written is reported, and an existing file is never left half written.
void 保存名片(CardUnits &units);
