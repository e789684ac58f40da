#pragma once

#include "picturemodule.h"

namespace imaging {

// The decoders of the pictures module, loaded on the first call (from whichever thread makes
// it) and kept for the rest of the run; null when the module is missing, and then the formats
// it decodes are refused as unsupported. Prints nothing.
const FormatDecoders *formatDecoders();

} // namespace imaging
