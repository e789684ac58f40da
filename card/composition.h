#pragma once

#include "cardunits.h"

// Composes the card from the chosen template, the avatar path and the five text lines on the
// hidden 合成画板, then shows it on 显示画板 in a single copy. A chooser that names no
// template leaves the preview as it was.
void 画名片(CardUnits &units);
