#pragma once

#include "picturemodule.h"

namespace imaging {

// The decoders of the rarer formats when this process runs them itself: the decoding helper
// installs them, and so do the fuzz targets and tests that drive them directly. In the program
// there are none, and those formats go to the helper process (helperdecoding.h).
const FormatDecoders *formatDecoders();
void setFormatDecoders(const FormatDecoders *decoders);

// The frames of an animated WebP, each stretched to box (FormatDecoders::readWebpFrames): here
// where the decoders are installed, else in the helper.
WebpFrames webpAnimationFrames(const QByteArray &bytes, QSize box, int maxFrames, int maxSide,
    qint64 maxTotalPixels, std::chrono::milliseconds time);

} // namespace imaging
