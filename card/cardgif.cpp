#include "cardgif.h"

#include "gifwriter.h"
#include "quantizer.h"

#include <QHash>
#include <algorithm>
#include <limits>

namespace {

constexpr int PaletteSize = 256;
// Entries the avatar keeps for itself when the rest of the card would fill the palette. Each
// background uses all 256 colours, but the 224 most used cover 98 % of the card around the
// avatar; the avatar is drawn from its own entries and the card's colours together.
constexpr int AvatarEntries = 32;

class NearestColour
{
public:
    explicit NearestColour(const QList<QRgb> &palette)
        : m_palette(palette)
    { }

    int operator()(QRgb colour)
    {
        const auto known = m_cache.constFind(colour);
        if (known != m_cache.cend())
            return *known;
        int best = 0;
        int bestDistance = std::numeric_limits<int>::max();
        for (qsizetype i = 0; i < m_palette.size(); ++i) {
            const QRgb candidate = m_palette.at(i);
            const int r = qRed(candidate) - qRed(colour);
            const int g = qGreen(candidate) - qGreen(colour);
            const int b = qBlue(candidate) - qBlue(colour);
            const int distance = r * r + g * g + b * b;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = int(i);
            }
        }
        m_cache.insert(colour, best);
        return best;
    }

private:
    const QList<QRgb> &m_palette;
    QHash<QRgb, int> m_cache;
};

const QRgb *line(const QImage &image, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(y));
}

} // namespace

QByteArray encodeCardGif(
    const std::vector<QImage> &sourceFrames, const std::vector<int> &delays, QRect avatarBox)
{
    if (sourceFrames.empty())
        return {};
    const QSize size = sourceFrames.front().size();
    std::vector<QImage> frames;
    for (const QImage &source : sourceFrames) {
        if (source.size() != size)
            return {};
        QImage frame = source.convertToFormat(QImage::Format_RGB32);
        frames.push_back(std::move(frame));
    }
    const QRect box = avatarBox.intersected(QRect(QPoint(0, 0), size));
    auto outside = [&](int x, int y) {
        return !box.contains(x, y);
    };

    // The card around the avatar is the same in every frame; its colours by use.
    QHash<QRgb, qint64> counts;
    for (int y = 0; y < size.height(); ++y) {
        const QRgb *pixels = line(frames.front(), y);
        for (int x = 0; x < size.width(); ++x) {
            if (outside(x, y))
                ++counts[pixels[x] | 0xff000000u];
        }
    }
    std::vector<std::pair<QRgb, qint64>> byUse;
    byUse.reserve(std::size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        byUse.emplace_back(it.key(), it.value());
    std::sort(byUse.begin(), byUse.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    const int exactRoom = box.isEmpty() ? PaletteSize : PaletteSize - AvatarEntries;
    imaging::QuantizeOptions options;
    for (std::size_t i = 0; i < byUse.size() && i < std::size_t(exactRoom); ++i)
        options.exactColours << byUse[i].first;

    // The avatar boxes of all frames, one under the other, share the remaining entries.
    QImage avatars;
    if (!box.isEmpty()) {
        avatars = QImage(box.width(), box.height() * int(frames.size()), QImage::Format_RGB32);
        for (std::size_t f = 0; f < frames.size(); ++f) {
            for (int y = 0; y < box.height(); ++y) {
                std::copy_n(line(frames[f], box.top() + y) + box.left(), box.width(),
                    reinterpret_cast<QRgb *>(avatars.scanLine(int(f) * box.height() + y)));
            }
        }
    } else {
        avatars = QImage(1, 1, QImage::Format_RGB32);
        avatars.fill(options.exactColours.value(0, qRgb(0, 0, 0)));
    }
    const imaging::IndexedPicture reduced = imaging::quantize(avatars, options);

    QHash<QRgb, int> exactIndex;
    for (qsizetype i = 0; i < reduced.palette.size(); ++i) {
        if (options.exactColours.contains(reduced.palette.at(i)))
            exactIndex.insert(reduced.palette.at(i), int(i));
    }
    NearestColour nearest(reduced.palette);
    auto indexOf = [&](QRgb colour) {
        colour |= 0xff000000u;
        const auto exact = exactIndex.constFind(colour);
        return exact != exactIndex.cend() ? *exact : nearest(colour);
    };

    imaging::GifPicture gif;
    gif.width = size.width();
    gif.height = size.height();
    gif.palette = reduced.palette;
    if (frames.size() > 1)
        gif.loopCount = 0;
    const std::size_t pixelCount = std::size_t(size.width()) * std::size_t(size.height());
    for (std::size_t f = 0; f < frames.size(); ++f) {
        imaging::GifFrame frame;
        frame.indices.resize(pixelCount);
        const imaging::GifFrame *first = f > 0 ? &gif.frames.front() : nullptr;
        for (int y = 0; y < size.height(); ++y) {
            const QRgb *pixels = line(frames[f], y);
            const QRgb *firstPixels = line(frames.front(), y);
            std::uint8_t *indices = frame.indices.data() + std::size_t(y) * size.width();
            for (int x = 0; x < size.width(); ++x) {
                if (first && pixels[x] == firstPixels[x] && outside(x, y))
                    indices[x] = first->indices[std::size_t(y) * size.width() + x];
                else
                    indices[x] = std::uint8_t(indexOf(pixels[x]));
            }
        }
        if (frames.size() > 1 || f < delays.size()) {
            frame.control = imaging::GifFrameControl {f < delays.size() ? delays[f] : 0, 1, -1};
        }
        gif.frames.push_back(std::move(frame));
    }
    return imaging::encodeGif(gif);
}
