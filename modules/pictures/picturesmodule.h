#pragma once

#include "formatdecoders.h"

namespace imaging {

// The decoders built here, to install with setFormatDecoders.
const FormatDecoders *rarerFormatDecoders();

} // namespace imaging
