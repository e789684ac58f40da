#include "quantizer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>

namespace imaging {

namespace {

constexpr int PaletteSize = 256;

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

int nearest(const std::vector<QRgb> &colours, QRgb colour)
{
    const auto target = channels(colour);
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const auto candidate = channels(colours[i]);
        int distance = 0;
        for (int c = 0; c < 3; ++c)
            distance += (candidate[c] - target[c]) * (candidate[c] - target[c]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    return best;
}

} // namespace

IndexedPicture quantize(const QImage &picture, const QuantizeOptions &options)
{
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    IndexedPicture result;
    result.width = source.width();
    result.height = source.height();

    std::map<QRgb, int> exactIndex;
    const int computed
        = PaletteSize - int(options.exactColours.size()) - (options.keepLastEntryFree ? 1 : 0);
    for (qsizetype i = 0; i < options.exactColours.size(); ++i)
        exactIndex.emplace(options.exactColours[i] | 0xff000000u, computed + int(i));

    // An ordered map keeps the histogram, and so the palette, independent of hashing.
    std::map<QRgb, std::int64_t> histogram;
    for (int y = 0; y < source.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            if (!exactIndex.contains(line[x] | 0xff000000u))
                ++histogram[line[x] | 0xff000000u];
        }
    }
    std::vector<Entry> entries;
    entries.reserve(histogram.size());
    for (const auto &[colour, count] : histogram)
        entries.push_back({channels(colour), count});

    std::vector<QRgb> colours = medianCut(entries, computed);
    std::map<QRgb, int> mapping = exactIndex;
    for (const auto &[colour, count] : histogram)
        mapping.emplace(colour, nearest(colours, colour));

    result.palette.fill(qRgb(0, 0, 0), PaletteSize);
    for (std::size_t i = 0; i < colours.size(); ++i)
        result.palette[qsizetype(i)] = colours[i];
    for (const auto &[colour, index] : exactIndex)
        result.palette[index] = colour;

    result.indices.reserve(std::size_t(result.width) * std::size_t(result.height));
    for (int y = 0; y < source.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x)
            result.indices.push_back(std::uint8_t(mapping.at(line[x] | 0xff000000u)));
    }
    return result;
}

} // namespace imaging
