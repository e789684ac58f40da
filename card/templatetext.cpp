#include "templatetext.h"

#include "linefit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPoint>
#include <algorithm>
#include <vector>

namespace card {

namespace {

// The caption ends at its full-width colon; a line without one keeps its text.
QString withoutCaption(const QString &line)
{
    const qsizetype colon = line.indexOf(QChar(0xFF1A));
    return colon < 0 ? line : line.mid(colon + 1);
}

// The line with its outline: the glyphs' ink grown by one pixel every way (the most ink of each
// pixel's 3 × 3 neighbourhood) in the effect colour, the glyphs over it in the text colour, laid
// out once and drawn onto the card in one go. Eight offset copies of the text would give the
// same picture at several times the cost, and this runs on every keystroke.
void drawOutlinedLine(QPainter &painter, const QFont &font, QPoint origin, const QString &line,
    const QColor &textColour, const QColor &colour)
{
    const QRect ink = QFontMetrics(font).boundingRect(line).adjusted(-2, -2, 2, 2);
    const QRect area = ink.translated(origin);
    if (area.isEmpty())
        return;
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter text(&layer);
        text.setFont(font);
        text.setPen(Qt::black);
        text.drawText(origin - area.topLeft(), line);
    }
    const int width = area.width();
    const int height = area.height();
    std::vector<uchar> across(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
        uchar *out = across.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            int most = qAlpha(row[x]);
            if (x > 0)
                most = std::max(most, qAlpha(row[x - 1]));
            if (x + 1 < width)
                most = std::max(most, qAlpha(row[x + 1]));
            out[x] = uchar(most);
        }
    }
    const QRgb outline = colour.rgb();
    const QRgb glyphs = textColour.rgb();
    // The text over its outline, premultiplied: ink * m + outline * d * (1 - m).
    const auto channel = [](int text, int effect, int m, int d) {
        return (text * m + (effect * d / 255) * (255 - m)) / 255;
    };
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(layer.scanLine(y));
        const uchar *above = across.data() + size_t(std::max(y - 1, 0)) * size_t(width);
        const uchar *here = across.data() + size_t(y) * size_t(width);
        const uchar *below = across.data() + size_t(std::min(y + 1, height - 1)) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const int d = std::max({above[x], here[x], below[x]});
            if (d == 0)
                continue;
            const int m = qAlpha(row[x]);
            row[x] = qRgba(channel(qRed(glyphs), qRed(outline), m, d),
                channel(qGreen(glyphs), qGreen(outline), m, d),
                channel(qBlue(glyphs), qBlue(outline), m, d), m + d * (255 - m) / 255);
        }
    }
    painter.drawImage(area.topLeft(), layer);
}

} // namespace

QFont templateFont(const 模版信息 &模版, const QFont &cardFont)
{
    QFont font = cardFont;
    if (!模版.fontFamily.isEmpty()) {
        font.setFamilies({模版.fontFamily});
        // The card's bitmap face is drawn unsmoothed; any other face reads better smoothed.
        font.setStyleStrategy(QFont::PreferAntialias);
    }
    if (模版.fontPixelSize > 0)
        font.setPixelSize(模版.fontPixelSize);
    if (模版.fontWeight > 0)
        font.setWeight(QFont::Weight(模版.fontWeight));
    return font;
}

QColor colorFromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

quint32 bgrFromColor(const QColor &colour)
{
    return quint32(colour.red()) | quint32(colour.green()) << 8 | quint32(colour.blue()) << 16;
}

QList<std::pair<int, QString>> templateLines(
    const 模版信息 &模版, const QList<std::pair<int, QString>> &captioned)
{
    if (模版.showCaptions)
        return captioned;
    QList<std::pair<int, QString>> bare;
    bare.reserve(captioned.size());
    for (const auto &[index, line] : captioned)
        bare.append({index, withoutCaption(line)});
    return bare;
}

void drawTemplateText(QPainter &painter, const 模版信息 &模版, const QFont &cardFont,
    const QList<std::pair<int, QString>> &lines, int shrinkRoom)
{
    const QFont templateTextFont = templateFont(模版, cardFont);
    const QColor text = colorFromBgr(quint32(模版.文字颜色));
    const QColor effect = colorFromBgr(quint32(模版.effectColor));

    const int ascent = QFontMetrics(templateTextFont).ascent();
    int offset = 0;
    for (const auto &[index, line] : templateLines(模版, lines)) {
        const QFont font = fittedLineFont(templateTextFont, line, shrinkRoom, shrinkRoom > 0);
        painter.setFont(font);
        const QPoint origin(模版.文字左边, 模版.文字顶边 + offset + ascent);
        if (模版.textEffect == TextEffect::Outline) {
            drawOutlinedLine(painter, font, origin, line, text, effect);
            offset += 模版.lineSpacing;
            continue;
        }
        if (模版.textEffect == TextEffect::Shadow) {
            painter.setPen(effect);
            painter.drawText(origin + QPoint(1, 1), line);
        }
        painter.setPen(text);
        painter.drawText(origin, line);
        offset += 模版.lineSpacing;
    }
}

} // namespace card
