#pragma once

#include <QImage>
#include <QList>
#include <QRgb>
#include <cstdint>
#include <vector>

namespace imaging {

// A picture reduced to a 256-entry palette, one index per pixel in row order.
struct IndexedPicture
{
    int width = 0;
    int height = 0;
    QList<QRgb> palette;
    std::vector<std::uint8_t> indices;
};

struct QuantizeOptions
{
    // Colours that must come out exactly: pixels of these colours keep them, and no other
    // pixel is mapped onto them. They sit right after the computed colours.
    QList<QRgb> exactColours;
    // Leaves the last palette entry to no pixel at all, so it can serve as the transparent one.
    bool keepLastEntryFree = false;
};

// Variance-splitting median cut, kept free of unstable sorts and hash orders so the same
// picture always gives the same palette and indices.
IndexedPicture quantize(const QImage &picture, const QuantizeOptions &options);

} // namespace imaging
