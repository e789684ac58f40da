#include "templatetext.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPoint>
#include <span>

namespace {

// The caption ends at its full-width colon; a line without one keeps its text.
QString withoutCaption(const QString &line)
{
    const qsizetype colon = line.indexOf(QChar(0xFF1A));
    return colon < 0 ? line : line.mid(colon + 1);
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
    const QList<std::pair<int, QString>> &lines)
{
    const QFont font = templateFont(模版, cardFont);
    painter.setFont(font);
    const QColor text = colorFromBgr(quint32(模版.文字颜色));
    const QColor effect = colorFromBgr(quint32(模版.effectColor));
    static constexpr QPoint OutlineSteps[]
        = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    static constexpr QPoint ShadowSteps[] = {{1, 1}};
    std::span<const QPoint> steps;
    if (模版.textEffect == TextEffect::Outline)
        steps = OutlineSteps;
    else if (模版.textEffect == TextEffect::Shadow)
        steps = ShadowSteps;

    const int ascent = QFontMetrics(font).ascent();
    int offset = 0;
    for (const auto &[index, line] : templateLines(模版, lines)) {
        const QPoint origin(模版.文字左边, 模版.文字顶边 + offset + ascent);
        if (!steps.empty()) {
            painter.setPen(effect);
            for (const QPoint step : steps)
                painter.drawText(origin + step, line);
        }
        painter.setPen(text);
        painter.drawText(origin, line);
        offset += 模版.lineSpacing;
    }
}
