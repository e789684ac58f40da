/*
 * Draws template backgrounds for the template maker and decodes installed templates' backgrounds
 * behind a small shared cache. framingCopy reduces a chosen picture once, and designedBackground
 * then paints the card with that picture, a colour or a gradient on each redraw.
 * templateBackground is what drawing a card uses: it looks the template up in a mutex-guarded list
 * kept in recency order, keyed by path and file stamp for a member's template or by bytes for a
 * built-in one, and decodes on a miss outside the lock. Failures are stored with their problem, so
 * a bad file costs one decode until it changes.
 */
#include "templatebackground.h"

#include "files.h"
#include "templatefile.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <list>
#include <mutex>

namespace card {

QImage framingCopy(const QImage &picture)
{
    const QSize room(2 * MaxCardWidth, 2 * MaxCardHeight);
    // A picture with either side already within twice the largest card is only converted.
    // Otherwise KeepAspectRatioByExpanding leaves both sides at least the room's, so the copy
    // still covers it.
    if (picture.isNull() || picture.width() <= room.width() || picture.height() <= room.height())
        return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return picture.scaled(room, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage designedBackground(const BackgroundDesign &design, QSize card)
{
    QImage background(card, QImage::Format_RGB32);
    if (background.isNull())
        return background;
    background.fill(design.first);
    QPainter painter(&background);
    switch (design.kind) {
    case BackgroundDesign::Kind::Colour:
        break;
    case BackgroundDesign::Kind::Gradient: {
        QLinearGradient gradient(0, 0, card.width(), 0);
        gradient.setColorAt(0, design.first);
        gradient.setColorAt(1, design.second);
        painter.fillRect(background.rect(), gradient);
        break;
    }
    case BackgroundDesign::Kind::Picture: {
        if (design.picture.isNull())
            break;
        // Covers the card at zoom 1, whatever the picture's shape; the pan moves the part that
        // overhangs.
        const QSizeF picture = design.picture.size();
        // Example: a 600x400 card and a 1200x600 picture give cover = max(0.5, 0.667) = 0.667, so
        // the drawn size is 800x400. A pan of 0.5 then places it at x = -(800 - 600) * 0.5 = -100
        // and y = 0.
        const double cover
            = std::max(card.width() / picture.width(), card.height() / picture.height());
        // The zoom is clamped to at least 1, so the drawn picture is never smaller than the card
        // and both offsets stay zero or negative.
        const double scale = cover * std::clamp(design.zoom, 1.0, MaxBackgroundZoom);
        const QSizeF drawn = picture * scale;
        const double x = -(drawn.width() - card.width()) * std::clamp(design.pan.x(), 0.0, 1.0);
        const double y = -(drawn.height() - card.height()) * std::clamp(design.pan.y(), 0.0, 1.0);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(x, y), drawn), design.picture);
        break;
    }
    }
    return background;
}

namespace {

struct CachedBackground
{
    QString path;
    sys::FileStamp stamp;
    // For a built-in template: its bytes.
    QByteArray bytes;
    TemplateBackground background;
};

// Guards cache: every lookup and every change of the list holds it, which lets templateBackground
// run on any thread.
std::mutex cacheLock;
// The most recently used first.
std::list<CachedBackground> cache;
std::atomic<int> decodes {0};

// A member's background must have the card's size; a built-in one is drawn as it is.
TemplateBackground decodeBackground(const QByteArray &bytes, std::optional<QSize> cardSize)
{
    // Counted on entry, so this counts every decode attempted, including those that fail. A
    // member's file refused before decoding is not counted.
    ++decodes;
    TemplateBackground background {imaging::loadPicture(bytes), {}};
    if (background.picture.isNull())
        background.problem = TemplateProblem::BackgroundUnreadable;
    else if (cardSize
        && QSize(background.picture.width(), background.picture.height()) != *cardSize)
        background.problem = TemplateProblem::BackgroundSizeMismatch;
    // A picture that fails either check is dropped, so a background never carries both a picture
    // and a problem.
    if (!background.usable())
        background.picture = {};
    return background;
}

TemplateBackground readMemberBackground(const QString &path, QSize cardSize)
{
    const TemplateReading reading = readTemplateFile(path);
    if (!reading.value)
        return {{}, reading.problem};
    // The listing's card size must still hold now. A file rewritten with another size since it was
    // listed is refused as changed rather than drawn at the wrong size.
    if (reading.value->cardSize != cardSize)
        return {{}, TemplateProblem::FileChanged};
    return decodeBackground(reading.value->背景图片, cardSize);
}

} // namespace

TemplateBackground templateBackground(const 模版信息 &模版)
{
    // A template with no background bytes but a file path was listed from its header only, as
    // readTemplateHeader leaves it. Anything else decodes the bytes it already holds.
    const bool member = 模版.背景图片.isEmpty() && !模版.filePath.isEmpty();
    std::optional<sys::FileStamp> stamp;
    if (member) {
        stamp = sys::stampOf(模版.filePath);
        // A file that cannot be stat'ed is reported gone without touching the cache.
        if (!stamp)
            return {{}, TemplateProblem::FileGone};
    }
    const auto same = [&](const CachedBackground &cached) {
        return member ? cached.path == 模版.filePath && cached.stamp == *stamp
                      : cached.path.isEmpty() && cached.bytes == 模版.背景图片;
    };
    {
        std::lock_guard guard(cacheLock);
        if (const auto hit = std::find_if(cache.begin(), cache.end(), same); hit != cache.end()) {
            // Moving the hit to the front keeps the list in recency order, so the back is always
            // the least recently used.
            cache.splice(cache.begin(), cache, hit);
            return cache.front().background;
        }
    }
    // Decoded outside the lock: two threads may decode one background at once, but neither
    // waits on the other's decode.
    TemplateBackground background = member ? readMemberBackground(模版.filePath, 模版.cardSize)
                                           : decodeBackground(模版.背景图片, std::nullopt);
    std::lock_guard guard(cacheLock);
    // Another thread may have stored the same key while this one decoded; erasing it first keeps
    // one entry per key.
    std::erase_if(cache, same);
    cache.push_front({member ? 模版.filePath : QString(), stamp.value_or(sys::FileStamp {}),
        member ? QByteArray() : 模版.背景图片, background});
    // Drops the least recently used entries beyond BackgroundCacheSize.
    while (cache.size() > size_t(BackgroundCacheSize))
        cache.pop_back();
    return background;
}

int backgroundDecodeCount()
{
    return decodes.load();
}

} // namespace card
