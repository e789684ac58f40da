#pragma once

#include "cardrenderer.h"
#include "picture.h"
#include "templates.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

// The card as the built-in templates have always drawn it, drawn here on its own as the
// reference the renderer is held against: the background, the avatar as it is at its box's
// corner, and each written line with its caption, 20 pixels apart, in the template's colour.
inline QImage drawnAsAlways(const card::模版信息 &模版, const Picture &background,
    const card::CardContent &content, const QFont &font)
{
    QImage card(background.width(), background.height(), QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::transparent);
    QPainter painter(&card);
    painter.drawImage(0, 0, background.image());
    if (!content.avatar.isNull())
        painter.drawImage(模版.头像左边, 模版.头像顶边, content.avatar.image());
    painter.setFont(font);
    // 0x00BBGGRR.
    const quint32 bgr = quint32(模版.文字颜色);
    painter.setPen(QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)));
    const int ascent = QFontMetrics(font).ascent();
    int offset = 0;
    for (const auto &[index, line] : card::writtenLines(content.lines)) {
        painter.drawText(模版.文字左边, 模版.文字顶边 + offset + ascent, line);
        offset += 20;
    }
    return card;
}
