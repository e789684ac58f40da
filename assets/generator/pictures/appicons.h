#pragma once

#include "builtinpictures.h"

#include <QList>

namespace pictures {

// The pixel sizes of the application icon the desktop's icon theme gets.
QList<int> applicationIconSizes();

// The application icon as PNGs at every size ("应用图标/<size>.png") and as a scalable SVG
// ("应用图标/scalable.svg"), all from the window icon's design. File names are relative to the
// folder of the built-in pictures.
QList<EncodedPicture> applicationIcons();

} // namespace pictures
