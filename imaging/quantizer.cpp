#include "quantizer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace imaging {

namespace {

constexpr int PaletteSize = 256;
// How much the grain of a two-colour mixture weighs against the miss of its mean colour. At a
// quarter, a colour on the line between two entries is mixed once it is a fifth of the way
// from one to the other: in a gradient the steps left are a fifth of the entries' distance,
// too small to be seen as rings, while colours close to an entry stay plain and grain-free.
constexpr double DitherGrain = 0.25;

struct Entry
{
    std::array<int, 3> rgb;
    std::int64_t count;
};

std::array<int, 3> channels(QRgb colour)
{
    return {qRed(colour), qGreen(colour), qBlue(colour)};
}

// What a set of histogram entries adds up to: enough for its mean colour and its error. The
// sums are of whole numbers far below 2^53, so they are exact in any order, and a set's totals
// less a part's are exactly the other part's.
struct Totals
{
    double weight = 0;
    std::array<double, 3> sums {};
    std::array<double, 3> squares {};

    void add(const Entry &entry)
    {
        const double n = double(entry.count);
        for (int c = 0; c < 3; ++c) {
            sums[c] += entry.rgb[c] * n;
            squares[c] += double(entry.rgb[c]) * entry.rgb[c] * n;
        }
        weight += n;
    }

    Totals minus(const Totals &part) const
    {
        Totals rest;
        rest.weight = weight - part.weight;
        for (int c = 0; c < 3; ++c) {
            rest.sums[c] = sums[c] - part.sums[c];
            rest.squares[c] = squares[c] - part.squares[c];
        }
        return rest;
    }

    // Sum of squared distances to the mean, per channel, weighted by pixel counts.
    std::array<double, 3> channelErrors() const
    {
        std::array<double, 3> error {};
        for (int c = 0; c < 3; ++c)
            error[c] = squares[c] - sums[c] * sums[c] / weight;
        return error;
    }

    double error() const
    {
        double total = 0;
        for (int c = 0; c < 3; ++c)
            total += squares[c] - sums[c] * sums[c] / weight;
        return total;
    }

    QRgb mean() const
    {
        auto channel = [&](int c) {
            return std::clamp(int(sums[c] / weight + 0.5), 0, 255);
        };
        return qRgb(channel(0), channel(1), channel(2));
    }
};

// A set of histogram entries that will become one palette colour: the same range of each of
// the three orders.
struct Box
{
    std::size_t begin;
    std::size_t end;
    Totals totals;
    double error;
};

Box boxOf(std::size_t begin, std::size_t end, const Totals &totals)
{
    return {begin, end, totals, totals.error()};
}

// Median cut over the histogram, whose entries come in ascending order of colour. The entries
// are kept in three orders, by each channel and then by colour, and every box is one range of
// all three. A box is cut along the channel where its error is largest, where the two parts'
// total error is least; each part then keeps its entries in all three orders by a stable
// partition, so no box is ever sorted again and a cut costs time in proportion to its box.
std::vector<QRgb> medianCut(const std::vector<Entry> &entries, int wanted)
{
    const std::size_t size = entries.size();
    std::array<std::vector<std::uint32_t>, 3> order;
    for (int axis = 0; axis < 3; ++axis) {
        // A counting sort by the channel, stable over the histogram's order of colour.
        std::array<std::size_t, 257> start {};
        for (const Entry &entry : entries)
            ++start[std::size_t(entry.rgb[axis]) + 1];
        for (std::size_t level = 1; level < start.size(); ++level)
            start[level] += start[level - 1];
        order[axis].resize(size);
        for (std::size_t i = 0; i < size; ++i)
            order[axis][start[std::size_t(entries[i].rgb[axis])]++] = std::uint32_t(i);
    }

    // Each entry's channels times its count, and its count: what a part's sums add up.
    std::vector<std::array<double, 4>> weighted(size);
    for (std::size_t i = 0; i < size; ++i) {
        const double n = double(entries[i].count);
        weighted[i] = {entries[i].rgb[0] * n, entries[i].rgb[1] * n, entries[i].rgb[2] * n, n};
    }

    std::vector<Box> boxes;
    if (size > 0) {
        Totals all;
        for (const Entry &entry : entries)
            all.add(entry);
        boxes.push_back(boxOf(0, size, all));
    }
    std::vector<std::uint8_t> inFirstPart(size);
    std::vector<std::uint32_t> secondPart;
    secondPart.reserve(size);
    while (int(boxes.size()) < wanted) {
        std::size_t widest = boxes.size();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].end - boxes[i].begin < 2)
                continue;
            if (widest == boxes.size() || boxes[i].error > boxes[widest].error)
                widest = i;
        }
        if (widest == boxes.size() || boxes[widest].error <= 0)
            break;
        const Box box = boxes[widest];
        const auto errors = box.totals.channelErrors();
        const int axis = int(std::max_element(errors.begin(), errors.end()) - errors.begin());
        const std::uint32_t *sorted = order[std::size_t(axis)].data() + box.begin;
        const std::size_t count = box.end - box.begin;

        // The parts' total error is the box's squares less, for each part, its sums squared
        // over its weight: the cut where that is largest is where the error is least, found
        // with two divisions a cut.
        std::size_t best = 1;
        double bestGain = -1;
        std::array<double, 4> first {};
        for (std::size_t cut = 1; cut < count; ++cut) {
            const std::array<double, 4> &entry = weighted[sorted[cut - 1]];
            for (int c = 0; c < 4; ++c)
                first[c] += entry[c];
            double firstSquared = 0, restSquared = 0;
            for (int c = 0; c < 3; ++c) {
                const double rest = box.totals.sums[c] - first[c];
                firstSquared += first[c] * first[c];
                restSquared += rest * rest;
            }
            const double gain
                = firstSquared / first[3] + restSquared / (box.totals.weight - first[3]);
            if (gain > bestGain) {
                bestGain = gain;
                best = cut;
            }
        }
        Totals firstPart;
        for (std::size_t i = 0; i < best; ++i) {
            firstPart.add(entries[sorted[i]]);
            inFirstPart[sorted[i]] = 1;
        }
        for (int other = 0; other < 3; ++other) {
            if (other == axis)
                continue;
            std::uint32_t *range = order[std::size_t(other)].data() + box.begin;
            std::uint32_t *kept = range;
            secondPart.clear();
            for (std::size_t i = 0; i < count; ++i) {
                if (inFirstPart[range[i]])
                    *kept++ = range[i];
                else
                    secondPart.push_back(range[i]);
            }
            std::copy(secondPart.begin(), secondPart.end(), kept);
        }
        for (std::size_t i = 0; i < best; ++i)
            inFirstPart[sorted[i]] = 0;
        const std::size_t cut = box.begin + best;
        boxes[widest] = boxOf(box.begin, cut, firstPart);
        boxes.push_back(boxOf(cut, box.end, box.totals.minus(firstPart)));
    }

    std::vector<QRgb> colours;
    colours.reserve(boxes.size());
    for (const Box &box : boxes)
        colours.push_back(box.totals.mean());
    return colours;
}

// Moves each colour to the mean of the histogram's colours nearest to it, as long as that
// changes anything.
void refine(const std::vector<Entry> &entries, std::vector<QRgb> &colours, int rounds)
{
    for (int round = 0; round < rounds && !colours.empty(); ++round) {
        NearestColour nearest(QList<QRgb>(colours.begin(), colours.end()));
        std::vector<std::array<double, 3>> sums(colours.size());
        std::vector<double> weights(colours.size());
        for (const Entry &entry : entries) {
            const auto i = std::size_t(nearest(qRgb(entry.rgb[0], entry.rgb[1], entry.rgb[2])));
            const double n = double(entry.count);
            for (int c = 0; c < 3; ++c)
                sums[i][c] += entry.rgb[c] * n;
            weights[i] += n;
        }
        bool moved = false;
        for (std::size_t i = 0; i < colours.size(); ++i) {
            if (weights[i] <= 0)
                continue;
            auto channel = [&](int c) {
                return std::clamp(int(sums[i][c] / weights[i] + 0.5), 0, 255);
            };
            const QRgb mean = qRgb(channel(0), channel(1), channel(2));
            moved = moved || mean != colours[i];
            colours[i] = mean;
        }
        if (!moved)
            break;
    }
}

// The picture's colours with their counts, in ascending order of colour, leaving out the exact
// ones. Sorting a copy of the pixels gives the same order as an ordered map, in a fraction of
// its time.
std::vector<std::pair<QRgb, std::int64_t>> histogramOf(
    const QImage &source, const std::vector<QRgb> &exactSorted)
{
    std::vector<QRgb> pixels;
    pixels.reserve(std::size_t(source.width()) * std::size_t(source.height()));
    for (int y = 0; y < source.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb colour = line[x] | 0xff000000u;
            if (!std::binary_search(exactSorted.begin(), exactSorted.end(), colour))
                pixels.push_back(colour);
        }
    }
    std::sort(pixels.begin(), pixels.end());
    std::vector<std::pair<QRgb, std::int64_t>> histogram;
    for (std::size_t i = 0; i < pixels.size();) {
        std::size_t next = i + 1;
        while (next < pixels.size() && pixels[next] == pixels[i])
            ++next;
        histogram.emplace_back(pixels[i], std::int64_t(next - i));
        i = next;
    }
    return histogram;
}

} // namespace

IndexedPicture quantize(const QImage &picture, const QuantizeOptions &options)
{
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    IndexedPicture result;
    result.width = source.width();
    result.height = source.height();

    const int computed = std::clamp(options.entries, 1, PaletteSize)
        - int(options.exactColours.size()) - (options.keepLastEntryFree ? 1 : 0);
    std::vector<std::pair<QRgb, int>> exactIndex;
    for (qsizetype i = 0; i < options.exactColours.size(); ++i)
        exactIndex.emplace_back(options.exactColours[i] | 0xff000000u, computed + int(i));
    // The first entry of a colour listed twice wins, as it would in a map.
    std::stable_sort(exactIndex.begin(), exactIndex.end(),
        [](const auto &a, const auto &b) { return a.first < b.first; });
    exactIndex.erase(std::unique(exactIndex.begin(), exactIndex.end(),
                         [](const auto &a, const auto &b) { return a.first == b.first; }),
        exactIndex.end());
    std::vector<QRgb> exactSorted;
    for (const auto &[colour, index] : exactIndex)
        exactSorted.push_back(colour);

    const auto histogram = histogramOf(source, exactSorted);
    std::vector<Entry> entries;
    entries.reserve(histogram.size());
    for (const auto &[colour, count] : histogram)
        entries.push_back({channels(colour), count});

    std::vector<QRgb> colours = medianCut(entries, computed);
    refine(entries, colours, options.refinementRounds);
    result.palette.fill(qRgb(0, 0, 0), std::clamp(options.entries, 1, PaletteSize));
    for (std::size_t i = 0; i < colours.size(); ++i)
        result.palette[qsizetype(i)] = colours[i];
    for (const auto &[colour, index] : exactIndex)
        result.palette[index] = colour;
    if (options.paletteOnly)
        return result;

    // Every colour of the picture by its index: the exact ones as given, the others nearest
    // among the computed colours only.
    NearestColour nearest(QList<QRgb>(colours.begin(), colours.end()));
    std::vector<std::pair<QRgb, int>> mapping = exactIndex;
    for (const auto &[colour, count] : histogram)
        mapping.emplace_back(colour, nearest(colour));
    std::sort(mapping.begin(), mapping.end());
    auto indexOf = [&](QRgb colour) {
        const auto found = std::lower_bound(mapping.begin(), mapping.end(),
            std::pair<QRgb, int>(colour, std::numeric_limits<int>::min()));
        return found->second;
    };

    result.indices.reserve(std::size_t(result.width) * std::size_t(result.height));
    for (int y = 0; y < source.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        QRgb last = 0;
        int lastIndex = -1;
        for (int x = 0; x < source.width(); ++x) {
            const QRgb colour = line[x] | 0xff000000u;
            if (lastIndex < 0 || colour != last) {
                last = colour;
                lastIndex = indexOf(colour);
            }
            result.indices.push_back(std::uint8_t(lastIndex));
        }
    }
    return result;
}

namespace {

// Colour space is cut into cubes of this many levels a side.
constexpr int CubeShift = 4;
constexpr int CubesPerSide = 256 >> CubeShift;
// Larger than any squared distance in RGB, a third of the largest int so that three add up.
constexpr std::int32_t OutOfReach = 1 << 29;

int squaredDistance(const std::array<int, 3> &a, const std::array<int, 3> &b)
{
    int sum = 0;
    for (int c = 0; c < 3; ++c)
        sum += (a[c] - b[c]) * (a[c] - b[c]);
    return sum;
}

} // namespace

NearestColour::NearestColour(const QList<QRgb> &palette)
    : m_cubes(std::size_t(CubesPerSide * CubesPerSide * CubesPerSide), {-1, 0})
    , m_nearTable(std::size_t(3 * CubesPerSide * PaletteSize), OutOfReach)
    , m_farTable(std::size_t(3 * CubesPerSide * PaletteSize), OutOfReach)
{
    for (qsizetype i = 0; i < palette.size() && i < PaletteSize; ++i)
        m_palette.push_back(channels(palette[i]));
    for (int c = 0; c < 3; ++c) {
        for (int cube = 0; cube < CubesPerSide; ++cube) {
            const int low = cube << CubeShift;
            const int high = low + (1 << CubeShift) - 1;
            const std::size_t row = std::size_t(c * CubesPerSide + cube) * PaletteSize;
            for (std::size_t i = 0; i < m_palette.size(); ++i) {
                const int value = m_palette[i][std::size_t(c)];
                const int inside = value < low ? low - value : value > high ? value - high : 0;
                const int outside = std::max(value - low, high - value);
                m_nearTable[row + i] = inside * inside;
                m_farTable[row + i] = outside * outside;
            }
        }
    }
}

std::pair<const std::uint8_t *, const std::uint8_t *> NearestColour::candidates(QRgb colour)
{
    const std::array<int, 3> cube {
        qRed(colour) >> CubeShift, qGreen(colour) >> CubeShift, qBlue(colour) >> CubeShift};
    auto &[start, length]
        = m_cubes[std::size_t((cube[0] * CubesPerSide + cube[1]) * CubesPerSide + cube[2])];
    if (start < 0) {
        start = int(m_candidates.size());
        length = 0;
        if (m_palette.empty())
            return {nullptr, nullptr};
        // The nearest entry to any colour of the cube is no farther from it than the bound: the
        // least, over the entries, of an entry's distance to the cube's farthest corner. Only
        // entries whose distance to the cube's nearest point is within the bound can be it.
        // Both distances are sums of one term a channel, looked up for the cube's span in that
        // channel; entries past the palette's end are out of reach and never counted.
        const std::int32_t *near[3], *far[3];
        for (int c = 0; c < 3; ++c) {
            const std::size_t row = std::size_t(c * CubesPerSide + cube[std::size_t(c)]);
            near[c] = m_nearTable.data() + row * PaletteSize;
            far[c] = m_farTable.data() + row * PaletteSize;
        }
        std::array<std::int32_t, PaletteSize> nearest;
        std::int32_t bound = OutOfReach * 3;
        for (std::size_t i = 0; i < PaletteSize; ++i) {
            nearest[i] = near[0][i] + near[1][i] + near[2][i];
            bound = std::min(bound, far[0][i] + far[1][i] + far[2][i]);
        }
        for (std::size_t i = 0; i < m_palette.size(); ++i) {
            if (nearest[i] <= bound)
                m_candidates.push_back(std::uint8_t(i));
        }
        length = int(m_candidates.size()) - start;
    }
    const std::uint8_t *begin = m_candidates.data() + start;
    return {begin, begin + length};
}

int NearestColour::operator()(QRgb colour)
{
    const auto [begin, end] = candidates(colour);
    const std::array<int, 3> target = channels(colour);
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (const std::uint8_t *i = begin; i != end; ++i) {
        const int distance = squaredDistance(m_palette[*i], target);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = *i;
        }
    }
    return best;
}

int NearestColour::dithered(QRgb colour, double threshold)
{
    const Mixture mixture = mixtureOf(colour);
    return mixture.share > threshold ? mixture.second : mixture.nearest;
}

const std::int32_t *NearestColour::distancesFrom(int entry)
{
    const std::size_t size = m_palette.size();
    if (m_apart.empty())
        m_apart.assign(size * size, -1);
    std::int32_t *row = m_apart.data() + std::size_t(entry) * size;
    if (row[0] < 0) {
        for (std::size_t i = 0; i < size; ++i)
            row[i] = squaredDistance(m_palette[i], m_palette[std::size_t(entry)]);
    }
    return row;
}

NearestColour::Mixture NearestColour::mixtureOf(QRgb colour)
{
    const QRgb key = colour | 0xff000000u;
    const auto known = m_mixtures.find(key);
    if (known != m_mixtures.end())
        return known->second;

    Mixture mixture;
    mixture.nearest = (*this)(key);
    const std::array<int, 3> target = channels(key);
    const std::array<int, 3> &near = m_palette[std::size_t(mixture.nearest)];
    const int nearestDistance = squaredDistance(near, target);
    // The second entry: the one along whose line from the nearest the colour lies closest,
    // preferring entries close by, whose mixture shows less grain.
    double bestCost = double(nearestDistance);
    // A mixture can only beat the nearest entry alone when the colour lies more than a fifth
    // of the way to the second, which puts the second within five times the colour's own
    // distance (squared, 25 times; with room to spare for rounding): the entries farther from
    // the nearest are passed over without the arithmetic.
    const int reach = 26 * nearestDistance;
    const std::int32_t *apart = nearestDistance > 0 ? distancesFrom(mixture.nearest) : nullptr;
    for (std::size_t i = 0; nearestDistance > 0 && i < m_palette.size(); ++i) {
        if (apart[i] > reach)
            continue;
        double along = 0, length = 0;
        for (int c = 0; c < 3; ++c) {
            const double step = m_palette[i][c] - near[c];
            along += (target[c] - near[c]) * step;
            length += step * step;
        }
        if (along <= 0 || length <= 0)
            continue;
        const double r = std::min(along / length, 1.0);
        const double meanMiss = nearestDistance - 2 * r * along + r * r * length;
        const double cost = meanMiss + DitherGrain * r * (1 - r) * length;
        if (cost < bestCost) {
            bestCost = cost;
            mixture.second = int(i);
            mixture.share = r;
        }
    }
    m_mixtures.emplace(key, mixture);
    return mixture;
}

double orderedThreshold(int x, int y)
{
    // The Bayer matrix's value is the bits of x ^ y and y interleaved, in reverse order.
    const unsigned a = unsigned(x ^ y), b = unsigned(y);
    const unsigned value = ((a & 1) << 5) | ((b & 1) << 4) | ((a & 2) << 2) | ((b & 2) << 1)
        | ((a & 4) >> 1) | ((b & 4) >> 2);
    return (value + 0.5) / 64.0;
}

} // namespace imaging
