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

// A run of histogram entries that will become one palette colour.
struct Box
{
    std::size_t begin;
    std::size_t end;
    double error;
};

std::array<int, 3> channels(QRgb colour)
{
    return {qRed(colour), qGreen(colour), qBlue(colour)};
}

QRgb meanColour(const std::vector<Entry> &entries, std::size_t begin, std::size_t end)
{
    std::array<double, 3> sum {};
    double weight = 0;
    for (std::size_t i = begin; i < end; ++i) {
        for (int c = 0; c < 3; ++c)
            sum[c] += double(entries[i].rgb[c]) * double(entries[i].count);
        weight += double(entries[i].count);
    }
    auto channel = [&](int c) {
        return std::clamp(int(sum[c] / weight + 0.5), 0, 255);
    };
    return qRgb(channel(0), channel(1), channel(2));
}

// Sum of squared distances to the box mean, per channel, weighted by pixel counts.
std::array<double, 3> channelErrors(
    const std::vector<Entry> &entries, std::size_t begin, std::size_t end)
{
    std::array<double, 3> sum {}, squares {};
    double weight = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const double n = double(entries[i].count);
        for (int c = 0; c < 3; ++c) {
            sum[c] += entries[i].rgb[c] * n;
            squares[c] += double(entries[i].rgb[c]) * entries[i].rgb[c] * n;
        }
        weight += n;
    }
    std::array<double, 3> error {};
    for (int c = 0; c < 3; ++c)
        error[c] = squares[c] - sum[c] * sum[c] / weight;
    return error;
}

double boxError(const std::vector<Entry> &entries, std::size_t begin, std::size_t end)
{
    const auto error = channelErrors(entries, begin, end);
    return error[0] + error[1] + error[2];
}

// Sorts the box along its widest channel and cuts where the two halves' total error is least.
std::size_t splitBox(std::vector<Entry> &entries, const Box &box)
{
    const auto error = channelErrors(entries, box.begin, box.end);
    const int axis = int(std::max_element(error.begin(), error.end()) - error.begin());
    std::sort(entries.begin() + std::ptrdiff_t(box.begin),
        entries.begin() + std::ptrdiff_t(box.end), [axis](const Entry &a, const Entry &b) {
            if (a.rgb[axis] != b.rgb[axis])
                return a.rgb[axis] < b.rgb[axis];
            return a.rgb < b.rgb;
        });

    const std::size_t size = box.end - box.begin;
    std::vector<double> weight(size + 1), sum(size + 1);
    std::vector<std::array<double, 3>> sums(size + 1), squares(size + 1);
    for (std::size_t i = 0; i < size; ++i) {
        const Entry &entry = entries[box.begin + i];
        const double n = double(entry.count);
        weight[i + 1] = weight[i] + n;
        for (int c = 0; c < 3; ++c) {
            sums[i + 1][c] = sums[i][c] + entry.rgb[c] * n;
            squares[i + 1][c] = squares[i][c] + double(entry.rgb[c]) * entry.rgb[c] * n;
        }
    }
    auto errorOf = [&](std::size_t from, std::size_t to) {
        const double n = weight[to] - weight[from];
        double total = 0;
        for (int c = 0; c < 3; ++c) {
            const double s = sums[to][c] - sums[from][c];
            total += squares[to][c] - squares[from][c] - s * s / n;
        }
        return total;
    };

    std::size_t best = 1;
    double bestError = std::numeric_limits<double>::max();
    for (std::size_t cut = 1; cut < size; ++cut) {
        const double total = errorOf(0, cut) + errorOf(cut, size);
        if (total < bestError) {
            bestError = total;
            best = cut;
        }
    }
    return box.begin + best;
}

std::vector<QRgb> medianCut(std::vector<Entry> entries, int wanted)
{
    std::vector<Box> boxes;
    if (!entries.empty())
        boxes.push_back({0, entries.size(), boxError(entries, 0, entries.size())});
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
        const std::size_t cut = splitBox(entries, box);
        boxes[widest] = {box.begin, cut, boxError(entries, box.begin, cut)};
        boxes.push_back({cut, box.end, boxError(entries, cut, box.end)});
    }

    std::vector<QRgb> colours;
    for (const Box &box : boxes)
        colours.push_back(meanColour(entries, box.begin, box.end));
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
{
    for (qsizetype i = 0; i < palette.size() && i < PaletteSize; ++i)
        m_palette.push_back(channels(palette[i]));
}

std::pair<const std::uint8_t *, const std::uint8_t *> NearestColour::candidates(QRgb colour)
{
    const std::array<int, 3> cube {
        qRed(colour) >> CubeShift, qGreen(colour) >> CubeShift, qBlue(colour) >> CubeShift};
    auto &[start, length]
        = m_cubes[std::size_t((cube[0] * CubesPerSide + cube[1]) * CubesPerSide + cube[2])];
    if (start < 0) {
        // The nearest entry to any colour of the cube is no farther from it than the bound: the
        // least, over the entries, of an entry's distance to the cube's farthest corner. Only
        // entries whose distance to the cube's nearest point is within the bound can be it.
        std::vector<int> nearestPoint(m_palette.size());
        int bound = std::numeric_limits<int>::max();
        for (std::size_t i = 0; i < m_palette.size(); ++i) {
            int near = 0, far = 0;
            for (int c = 0; c < 3; ++c) {
                const int low = cube[c] << CubeShift;
                const int high = low + (1 << CubeShift) - 1;
                const int value = m_palette[i][c];
                const int inside = value < low ? low - value : value > high ? value - high : 0;
                const int outside = std::max(std::abs(value - low), std::abs(value - high));
                near += inside * inside;
                far += outside * outside;
            }
            nearestPoint[i] = near;
            bound = std::min(bound, far);
        }
        start = int(m_candidates.size());
        for (std::size_t i = 0; i < m_palette.size(); ++i) {
            if (nearestPoint[i] <= bound)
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
    for (std::size_t i = 0; nearestDistance > 0 && i < m_palette.size(); ++i) {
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
