#pragma once

#include <QImage>
#include <QList>
#include <QRgb>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace imaging {

// A picture reduced to a palette of at most 256 entries, one index per pixel in row order.
struct IndexedPicture
{
    int width = 0;
    int height = 0;
    QList<QRgb> palette;
    std::vector<std::uint8_t> indices;
};

struct QuantizeOptions
{
    // Entries of the palette, at most 256.
    int entries = 256;
    // Colours that must come out exactly: pixels of these colours keep them, and no other
    // pixel is mapped onto them. They sit right after the computed colours.
    QList<QRgb> exactColours;
    // Leaves the last palette entry to no pixel at all, so it can serve as the transparent one.
    bool keepLastEntryFree = false;
    // Rounds of moving each computed colour to the mean of the colours mapped to it after the
    // cut. The cut puts each colour at the mean of its box, but the mapping sends every colour
    // to the nearest entry, across the boxes' walls; a round brings the entries to what is
    // mapped to them, which lowers the picture's error (up to rounding to whole levels).
    int refinementRounds = 0;
    // Leaves the indices empty, for a caller that maps the pixels itself.
    bool paletteOnly = false;
};

// Variance-splitting median cut, kept free of unstable sorts and hash orders so the same
// picture always gives the same palette and indices.
IndexedPicture quantize(const QImage &picture, const QuantizeOptions &options);

// The palette entry nearest to a colour, by squared distance in RGB; among equally near
// entries the first. Built for many look-ups against one palette: colour space is cut into
// cubes, and a look-up searches only the entries that can be nearest to some colour of its
// cube, found the first time a colour falls into that cube.
class NearestColour
{
public:
    explicit NearestColour(const QList<QRgb> &palette);

    int operator()(QRgb colour);

    // The colour's index with ordered dithering: a colour between two entries takes the nearer
    // one or the other by its share of the way between them and by threshold, a value in
    // [0, 1) that the caller takes from a fixed map over the picture. A colour thus keeps its
    // index wherever the threshold is the same, which is what keeps dithered animation still
    // where the picture stays still. The second entry is the one whose mixture with the nearest
    // comes closest to the colour, with the grain of a mixture of far-apart entries counted
    // against it, so a colour close to an entry stays plain.
    int dithered(QRgb colour, double threshold);

private:
    // A colour between two entries, as the share of the way from the nearest to the second.
    struct Mixture
    {
        int nearest = 0;
        int second = 0;
        double share = 0;
    };
    Mixture mixtureOf(QRgb colour);

    // The squared distances of every entry from one entry, worked out the first time asked.
    const std::int32_t *distancesFrom(int entry);

    // The entries that can be nearest to some colour in the cube holding colour.
    std::pair<const std::uint8_t *, const std::uint8_t *> candidates(QRgb colour);

    std::vector<std::array<int, 3>> m_palette;
    // Per cube, the start of its list in m_candidates and its length; -1 while not yet built.
    std::vector<std::pair<int, int>> m_cubes;
    // For each channel and each cube's span in it, every entry's squared distance in that
    // channel to the span's nearest level and to its farthest, PaletteSize entries a span.
    std::vector<std::int32_t> m_nearTable;
    std::vector<std::int32_t> m_farTable;
    std::vector<std::uint8_t> m_candidates;
    // Rows of distancesFrom, one an entry in its order; a row starting at -1 is not yet made.
    std::vector<std::int32_t> m_apart;
    std::unordered_map<QRgb, Mixture> m_mixtures;
};

// Thresholds of an 8 × 8 Bayer matrix in [0, 1), repeated over the picture from its corner.
double orderedThreshold(int x, int y);

} // namespace imaging
