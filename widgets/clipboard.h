#pragma once

class QImage;

namespace widgets {

// Puts the picture on the clipboard both as PNG bytes and as Qt's image, so that programs that
// take either kind can paste it.
void copyImageToClipboard(const QImage &image);

} // namespace widgets
