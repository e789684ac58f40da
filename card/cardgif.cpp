#include "cardgif.h"

#include "gifwriter.h"
#include "quantizer.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

namespace card {

namespace {

constexpr int PaletteSize = 256;
// The least entries the avatar keeps for itself, however many colours the card around it has.
constexpr int LeastAvatarEntries = 32;
// How close the card around the avatar stays to the template, as PSNR over its pixels. At this
// level no one sees a difference, yet the template's rarest colours (antialiased edges, the
// last steps of a gradient) take a close neighbour's entry and leave theirs to the avatar.
constexpr double AroundPsnr = 52.5;
// Of the colours around the avatar, only the most used this many are weighed one against the
// other; any further ones take the nearest kept colour. Templates have a few hundred.
constexpr std::size_t WeighedColours = 512;
// Rounds of refining the median cut's colours. The first gains the most; the rest cost more
// time than they give.
constexpr int RefinementRounds = 1;
// A pixel of the avatar lies in a smooth area when none of its neighbours differs from it by
// more than this in any channel. Only there can the palette's steps be seen as rings, so only
// there is it dithered: in texture the dithering's grain would add noise and hide nothing.
constexpr int SmoothStep = 6;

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

// QRect::contains, inline: it is asked for every pixel of the card.
bool inside(QRect box, int x, int y)
{
    return x >= box.left() && x <= box.right() && y >= box.top() && y <= box.bottom();
}

bool differs(QRgb a, QRgb b)
{
    return ((a ^ b) & 0xffffffu) != 0;
}

int squaredDistance(QRgb a, QRgb b)
{
    const int red = qRed(a) - qRed(b), green = qGreen(a) - qGreen(b), blue = qBlue(a) - qBlue(b);
    return red * red + green * green + blue * blue;
}

struct ColourUse
{
    QRgb colour;
    qint64 count;
};

// The colours of a card around the avatar box, the most used first. Around the box the frames
// of a card mostly show the same, so after the first frame only what changed counts.
std::vector<ColourUse> coloursAround(const std::vector<QImage> &frames, QRect box)
{
    QHash<QRgb, qint64> counts;
    const int width = frames.front().width();
    for (std::size_t f = 0; f < frames.size(); ++f) {
        for (int y = 0; y < frames[f].height(); ++y) {
            const QRgb *pixels = line(frames[f], y);
            const QRgb *before = f > 0 ? line(frames[f - 1], y) : nullptr;
            if (before && std::equal(pixels, pixels + width, before))
                continue;
            for (int x = 0; x < width; ++x) {
                if (!inside(box, x, y) && (!before || differs(pixels[x], before[x])))
                    ++counts[pixels[x] | 0xff000000u];
            }
        }
    }
    std::vector<ColourUse> byUse;
    byUse.reserve(std::size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        byUse.push_back({it.key(), it.value()});
    std::sort(byUse.begin(), byUse.end(), [](const ColourUse &a, const ColourUse &b) {
        return a.count != b.count ? a.count > b.count : a.colour < b.colour;
    });
    return byUse;
}

// Chooses which colours around the avatar stay exact. One at a time, the kept colour whose
// pixels (its own and those of the colours already merged into it) would add the least error
// going to the nearest other kept colour goes, as long as the error stays within AroundPsnr,
// and in any case until the avatar has its entries. So of two close colours the less used
// goes and the other stays, along a gradient every other step goes rather than a run of them,
// and a rare colour far from all others (a thin line of text) stays.
class AroundColours
{
public:
    AroundColours(std::vector<ColourUse> byUse, int room)
        : m_byUse(std::move(byUse))
        , m_weighed(std::min(m_byUse.size(), WeighedColours))
        , m_kept(m_weighed, true)
        , m_nearest(m_byUse.size())
    {
        if (m_weighed == 0)
            return;
        m_keptInOrder.resize(m_weighed);
        for (std::size_t i = 0; i < m_weighed; ++i)
            m_keptInOrder[i] = i;
        qint64 pixels = 0;
        for (const ColourUse &use : m_byUse)
            pixels += use.count;
        const double allowed
            = 3.0 * double(pixels) * 255.0 * 255.0 / std::pow(10.0, AroundPsnr / 10);

        // Every colour starts with itself; those beyond the weighed ones with the nearest.
        double error = 0;
        m_members.resize(m_weighed);
        for (std::size_t i = 0; i < m_byUse.size(); ++i) {
            m_nearest[i] = i < m_weighed ? i : nearestKept(i, m_weighed);
            m_members[m_nearest[i]].push_back(i);
            error += cost(i, m_nearest[i]);
        }
        std::set<std::pair<double, std::size_t>> queue;
        // The most used colour always stays.
        for (std::size_t i = 1; i < m_weighed; ++i)
            queue.emplace(costOfGoing(i), i);
        std::size_t kept = m_weighed;
        const std::size_t fit = std::size_t(std::max(room, 1));
        while (!queue.empty()) {
            auto [estimate, colour] = *queue.begin();
            queue.erase(queue.begin());
            // What other colours went since may have made this one dearer.
            const double now = costOfGoing(colour);
            if (!queue.empty() && now > queue.begin()->first) {
                queue.emplace(now, colour);
                continue;
            }
            if (kept <= fit && error + now > allowed)
                break;
            error += now;
            remove(colour);
            --kept;
        }
        for (std::size_t i = 0; i < m_weighed; ++i) {
            if (m_kept[i])
                m_exact << m_byUse[i].colour;
        }
    }

    const QList<QRgb> &exact() const { return m_exact; }

private:
    double cost(std::size_t colour, std::size_t to) const
    {
        return double(squaredDistance(m_byUse[colour].colour, m_byUse[to].colour))
            * double(m_byUse[colour].count);
    }

    // The nearest kept colour to a colour, leaving out one; the first of equally near ones.
    std::size_t nearestKept(std::size_t colour, std::size_t without) const
    {
        std::size_t best = without;
        int bestDistance = std::numeric_limits<int>::max();
        const QRgb from = m_byUse[colour].colour;
        for (const std::size_t i : m_keptInOrder) {
            if (i == without)
                continue;
            const int d = squaredDistance(from, m_byUse[i].colour);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }

    // The error added if a kept colour went, taking with it the colours merged into it. Every
    // term is a whole number far below 2^53, so the sum is exact in any order.
    double costOfGoing(std::size_t colour) const
    {
        double added = 0;
        for (const std::size_t i : m_members[colour])
            added += cost(i, nearestKept(i, colour)) - cost(i, colour);
        return added;
    }

    void remove(std::size_t colour)
    {
        for (const std::size_t i : m_members[colour]) {
            m_nearest[i] = nearestKept(i, colour);
            m_members[m_nearest[i]].push_back(i);
        }
        m_members[colour].clear();
        m_kept[colour] = false;
        m_keptInOrder.erase(std::find(m_keptInOrder.begin(), m_keptInOrder.end(), colour));
    }

    std::vector<ColourUse> m_byUse;
    std::size_t m_weighed;
    std::vector<bool> m_kept;
    // The kept colours, in order of use: what nearestKept looks through.
    std::vector<std::size_t> m_keptInOrder;
    // For each colour, the kept colour it is shown in.
    std::vector<std::size_t> m_nearest;
    // For each kept colour, the colours shown in it (itself among them): those that move when
    // it goes.
    std::vector<std::vector<std::size_t>> m_members;
    QList<QRgb> m_exact;
};

// The avatar boxes of all frames, one under the other, for the palette's computed entries: one
// palette serves every frame, so it is made for what all of them show.
QImage avatarStrip(const std::vector<QImage> &frames, QRect box)
{
    if (box.isEmpty()) {
        QImage nothing(1, 1, QImage::Format_RGB32);
        nothing.fill(line(frames.front(), 0)[0]);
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

bool smoothAt(const QImage &frame, QRect box, int x, int y)
{
    const QRgb centre = line(frame, y)[x];
    const int top = std::max(y - 1, box.top()), bottom = std::min(y + 1, box.bottom());
    const int left = std::max(x - 1, box.left()), right = std::min(x + 1, box.right());
    for (int ny = top; ny <= bottom; ++ny) {
        const QRgb *pixels = line(frame, ny);
        for (int nx = left; nx <= right; ++nx) {
            const QRgb p = pixels[nx];
            if (std::abs(qRed(p) - qRed(centre)) > SmoothStep
                || std::abs(qGreen(p) - qGreen(centre)) > SmoothStep
                || std::abs(qBlue(p) - qBlue(centre)) > SmoothStep)
                return false;
        }
    }
    return true;
}

// Maps a card's pixels to a palette: exact colours to their own entries, the avatar box's
// smooth areas dithered, anything else to the nearest entry. A pixel's index depends only on
// the frame's colours around it, its place and the palette.
class CardColours
{
public:
    CardColours(const QList<QRgb> &palette, const QList<QRgb> &exactColours, int usable,
        const QImage &frame, QRect box)
        : m_nearest(palette.first(usable))
        , m_frame(frame)
        , m_box(box)
    {
        for (qsizetype i = 0; i < usable; ++i) {
            if (exactColours.contains(palette.at(i)))
                m_exact.insert(palette.at(i), int(i));
        }
    }

    std::uint8_t at(int x, int y)
    {
        const QRgb colour = line(m_frame, y)[x] | 0xff000000u;
        if (inside(m_box, x, y) && smoothAt(m_frame, m_box, x, y))
            return std::uint8_t(m_nearest.dithered(colour, imaging::orderedThreshold(x, y)));
        if (colour == m_last)
            return m_lastIndex;
        const auto exact = m_exact.constFind(colour);
        m_last = colour;
        m_lastIndex = std::uint8_t(exact != m_exact.cend() ? *exact : m_nearest(colour));
        return m_lastIndex;
    }

private:
    QHash<QRgb, int> m_exact;
    imaging::NearestColour m_nearest;
    const QImage &m_frame;
    QRect m_box;
    // Runs of one colour are common around the avatar.
    QRgb m_last = 0;
    std::uint8_t m_lastIndex = 0;
};

// The palette of the whole card: the template's kept colours exact and the avatar, as all
// frames show it, in the entries left. An animated card leaves the last entry free, to stand
// for "as the frame before showed it".
struct CardPalette
{
    QList<QRgb> colours;
    QList<QRgb> exact;
    int usable = PaletteSize;
};

CardPalette cardPalette(const std::vector<QImage> &frames, QRect box)
{
    const bool animated = frames.size() > 1;
    const int spare = animated ? 1 : 0;
    imaging::QuantizeOptions options;
    options.refinementRounds = RefinementRounds;
    options.paletteOnly = true;
    options.keepLastEntryFree = animated;
    options.exactColours = AroundColours(coloursAround(frames, box),
        (box.isEmpty() ? PaletteSize : PaletteSize - LeastAvatarEntries) - spare)
                               .exact();
    CardPalette palette;
    palette.colours = imaging::quantize(avatarStrip(frames, box), options).palette;
    palette.exact = options.exactColours;
    palette.usable = PaletteSize - spare;
    return palette;
}

// The first frame, whole.
IndexedFrame firstFrame(const QImage &frame, QRect box, const CardPalette &palette)
{
    IndexedFrame indexed;
    CardColours colours(palette.colours, palette.exact, palette.usable, frame, box);
    const int width = frame.width();
    indexed.indices.resize(std::size_t(width) * std::size_t(frame.height()));
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < width; ++x)
            indexed.indices[std::size_t(y) * std::size_t(width) + std::size_t(x)]
                = colours.at(x, y);
    }
    return indexed;
}

// A later frame: the pixels whose colour differs from the frame before, and the rest
// transparent, so they go on showing what they showed. A changed pixel that comes out in the
// entry already shown there is left transparent too: it looks the same and costs less.
// shown holds the entry each pixel shows so far.
IndexedFrame laterFrame(const QImage &frame, const QImage &before, QRect box,
    const CardPalette &palette, std::vector<std::uint8_t> &shown)
{
    const int width = frame.width();
    IndexedFrame indexed;
    indexed.transparentIndex = palette.usable;
    indexed.indices.assign(
        std::size_t(width) * std::size_t(frame.height()), std::uint8_t(indexed.transparentIndex));
    CardColours colours(palette.colours, palette.exact, palette.usable, frame, box);
    for (int y = 0; y < frame.height(); ++y) {
        const QRgb *pixels = line(frame, y), *pixelsBefore = line(before, y);
        for (int x = 0; x < width; ++x) {
            if (!differs(pixels[x], pixelsBefore[x]))
                continue;
            const auto i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            const std::uint8_t index = colours.at(x, y);
            if (index != shown[i]) {
                indexed.indices[i] = index;
                shown[i] = index;
            }
        }
    }
    return indexed;
}

// The smallest rectangle around a later frame's pixels that are not transparent; one pixel in
// the corner when there are none, to carry the frame's delay.
QRect shownArea(const IndexedFrame &frame, QSize size)
{
    int left = size.width(), right = -1, top = size.height(), bottom = -1;
    for (int y = 0; y < size.height(); ++y) {
        const std::uint8_t *row = frame.indices.data() + std::size_t(y) * std::size_t(size.width());
        for (int x = 0; x < size.width(); ++x) {
            if (row[x] != frame.transparentIndex) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
        }
    }
    return bottom < 0 ? QRect(0, 0, 1, 1) : QRect(QPoint(left, top), QPoint(right, bottom));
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
    const CardPalette palette = cardPalette(*frames, box);
    card.palette = palette.colours;
    card.frames.push_back(firstFrame(frames->front(), box, palette));
    std::vector<std::uint8_t> shown = card.frames.front().indices;
    for (std::size_t f = 1; f < frames->size(); ++f)
        card.frames.push_back(laterFrame((*frames)[f], (*frames)[f - 1], box, palette, shown));
    return card;
}

QByteArray encodeCardGif(
    const std::vector<QImage> &frames, const std::vector<int> &delays, QRect avatarBox)
{
    IndexedCard card = reduceCard(frames, avatarBox);
    if (card.frames.empty())
        return {};
    imaging::GifPicture gif;
    gif.width = card.size.width();
    gif.height = card.size.height();
    gif.palette = card.palette;
    const bool animated = card.frames.size() > 1;
    if (animated)
        gif.loopCount = 0;
    for (std::size_t f = 0; f < card.frames.size(); ++f) {
        IndexedFrame &indexed = card.frames[f];
        imaging::GifFrame frame;
        if (animated || f < delays.size()) {
            frame.control = imaging::GifFrameControl {
                f < delays.size() ? delays[f] : 0, 1, indexed.transparentIndex};
        }
        if (f == 0) {
            frame.indices = std::move(indexed.indices);
        } else {
            frame.area = shownArea(indexed, card.size);
            frame.indices.reserve(
                std::size_t(frame.area.width()) * std::size_t(frame.area.height()));
            for (int y = frame.area.top(); y <= frame.area.bottom(); ++y) {
                const auto begin = indexed.indices.begin() + std::ptrdiff_t(y) * card.size.width()
                    + frame.area.left();
                frame.indices.insert(frame.indices.end(), begin, begin + frame.area.width());
            }
        }
        gif.frames.push_back(std::move(frame));
    }
    return imaging::encodeGif(gif);
}

} // namespace card
