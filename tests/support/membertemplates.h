#pragma once

#include "templates.h"

#include <QString>

// A member's template of the common wide forum size, 550 × 150: the avatar's box at the left and
// white outlined text beside it, the heaviest text a member's template commonly draws.
inline card::模版信息 wideTemplate(const QString &name)
{
    card::模版信息 模版;
    模版.name = name;
    模版.cardSize = QSize(550, 150);
    模版.头像左边 = 15;
    模版.头像顶边 = 15;
    模版.头像宽度 = 120;
    模版.头像高度 = 120;
    模版.文字颜色 = 0xFFFFFF;
    模版.文字左边 = 150;
    模版.文字顶边 = 18;
    模版.textEffect = card::TextEffect::Outline;
    模版.effectColor = 0x000000;
    模版.lineSpacing = 24;
    return 模版;
}

// The wide template with every text setting away from the built-in templates' defaults, so that
// a file that keeps it whole keeps each of them.
inline card::模版信息 sampleTemplate(const QString &name = QStringLiteral("晚霞"))
{
    card::模版信息 模版 = wideTemplate(name);
    模版.文字颜色 = 0x00FFFF;
    模版.fontPixelSize = 16;
    模版.fontWeight = 700;
    模版.effectColor = 0x202020;
    模版.showCaptions = false;
    return 模版;
}
