#include "cardgif.h"

#include "gifwriter.h"
#include "quantizer.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace {

constexpr int PaletteSize = 256;
// Entries the avatar keeps for itself when the rest of the card would fill the palette. Each
// background uses all 256 colours, but the most used cover nearly all of the card around the
// avatar; the avatar is drawn from its own entries and the card's colours together.
constexpr int AvatarEntries = 32;

const QRgb *line(const QImage &image, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(y));
}

std::optional<std::vector<QImage>> opaqueFramesOfOneSize(const std::vector<QImage> &sources)
{
    if (sources.empty())
        return std::nullopt;
    std::vector<QImage> frames;
    frames.reserve(sources.size());
    for (const QImage &source : sources) {
        if (source.size() != sources.front().size())
            return std::nullopt;
        frames.push_back(source.convertToFormat(QImage::Format_RGB32));
    }
    return frames;
}

// The colours of the card around the avatar box, the most used first, at most room of them.
// Around the box every frame of a card shows the same, so after the first frame only what
// differs from it counts.
QList<QRgb> cardColoursByUse(const std::vector<QImage> &frames, QRect box, int room)
{
    QHash<QRgb, qint64> counts;
    const QImage &first = frames.front();
    for (std::size_t f = 0; f < frames.size(); ++f) {
        for (int y = 0; y < first.height(); ++y) {
            const QRgb *pixels = line(frames[f], y);
            const QRgb *firstPixels = line(first, y);
            if (f > 0 && std::equal(pixels, pixels + first.width(), firstPixels))
                continue;
            for (int x = 0; x < first.width(); ++x) {
                if (!box.contains(x, y) && (f == 0 || pixels[x] != firstPixels[x]))
                    ++counts[pixels[x] | 0xff000000u];
            }
        }
    }
    std::vector<std::pair<QRgb, qint64>> byUse;
    byUse.reserve(std::size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        byUse.emplace_back(it.key(), it.value());
    std::sort(byUse.begin(), byUse.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    QList<QRgb> colours;
    for (std::size_t i = 0; i < byUse.size() && i < std::size_t(room); ++i)
        colours << byUse[i].first;
    return colours;
}

// The avatar boxes of all frames, one under the other, to share the palette's free entries.
QImage avatarStrip(const std::vector<QImage> &frames, QRect box, QRgb fill)
{
    if (box.isEmpty()) {
        QImage nothing(1, 1, QImage::Format_RGB32);
        nothing.fill(fill);
        return nothing;
    }
    QImage strip(box.width(), box.height() * int(frames.size()), QImage::Format_RGB32);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        for (int y = 0; y < box.height(); ++y) {
            std::copy_n(line(frames[f], box.top() + y) + box.left(), box.width(),
                reinterpret_cast<QRgb *>(strip.scanLine(int(f) * box.height() + y)));
        }
    }
    return strip;
}

// Maps a card's pixels to the palette: exact colours to their own entries, the avatar box
// dithered, anything else to the nearest entry.
class CardColours
{
public:
    CardColours(const QList<QRgb> &palette, const QList<QRgb> &exactColours, int usable)
        : m_nearest(palette.first(usable))
    {
        for (qsizetype i = 0; i < usable; ++i) {
            if (exactColours.contains(palette.at(i)))
                m_exact.insert(palette.at(i), int(i));
        }
    }

    std::uint8_t around(QRgb colour)
    {
        const auto exact = m_exact.constFind(colour);
        return std::uint8_t(exact != m_exact.cend() ? *exact : m_nearest(colour));
    }

    std::uint8_t inAvatar(QRgb colour, int x, int y)
    {
        return std::uint8_t(m_nearest.dithered(colour, imaging::orderedThreshold(x, y)));
    }

private:
    QHash<QRgb, int> m_exact;
    imaging::NearestColour m_nearest;
};

// One frame's indices. A pixel that has the same colour as in the frame before keeps its
// index: the mapping depends only on the colour and the place, so this only saves the work.
std::vector<std::uint8_t> indexFrame(const QImage &frame, const QImage *before,
    const std::vector<std::uint8_t> *indicesBefore, QRect box, CardColours &colours)
{
    const int width = frame.width();
    std::vector<std::uint8_t> indices(std::size_t(width) * std::size_t(frame.height()));
    for (int y = 0; y < frame.height(); ++y) {
        const QRgb *pixels = line(frame, y);
        const QRgb *pixelsBefore = before ? line(*before, y) : nullptr;
        const auto row = std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            const QRgb colour = pixels[x] | 0xff000000u;
            if (pixelsBefore && colour == (pixelsBefore[x] | 0xff000000u))
                indices[row + std::size_t(x)] = (*indicesBefore)[row + std::size_t(x)];
            else if (box.contains(x, y))
                indices[row + std::size_t(x)] = colours.inAvatar(colour, x, y);
            else
                indices[row + std::size_t(x)] = colours.around(colour);
        }
    }
    return indices;
}

} // namespace

IndexedCard reduceCard(const std::vector<QImage> &sources, QRect avatarBox)
{
    const std::optional<std::vector<QImage>> frames = opaqueFramesOfOneSize(sources);
    if (!frames)
        return {};
    IndexedCard card;
    card.size = frames->front().size();
    const QRect box = avatarBox.intersected(QRect(QPoint(0, 0), card.size));
    const bool animated = frames->size() > 1;

    imaging::QuantizeOptions options;
    options.keepLastEntryFree = animated;
    const int spare = animated ? 1 : 0;
    options.exactColours = cardColoursByUse(
        *frames, box, (box.isEmpty() ? PaletteSize : PaletteSize - AvatarEntries) - spare);
    const imaging::IndexedPicture reduced = imaging::quantize(
        avatarStrip(*frames, box, options.exactColours.value(0, qRgb(0, 0, 0))), options);
    card.palette = reduced.palette;
    card.transparentIndex = animated ? PaletteSize - 1 : -1;

    CardColours colours(card.palette, options.exactColours, PaletteSize - spare);
    for (std::size_t f = 0; f < frames->size(); ++f) {
        const bool first = f == 0;
        card.frames.push_back(indexFrame((*frames)[f], first ? nullptr : &(*frames)[f - 1],
            first ? nullptr : &card.frames.back(), box, colours));
    }
    return card;
}

QByteArray encodeCardGif(
    const std::vector<QImage> &frames, const std::vector<int> &delays, QRect avatarBox)
{
    const IndexedCard card = reduceCard(frames, avatarBox);
    if (card.frames.empty())
        return {};
    imaging::GifPicture gif;
    gif.width = card.size.width();
    gif.height = card.size.height();
    gif.palette = card.palette;
    if (card.frames.size() > 1)
        gif.loopCount = 0;
    gif.frames = imaging::changedRectangles(
        card.frames, delays, gif.width, gif.height, card.transparentIndex);
    return imaging::encodeGif(gif);
}
