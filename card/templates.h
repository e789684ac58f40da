#pragma once

#include <QByteArray>
#include <QColor>
#include <QtGlobal>
#include <optional>
#include <vector>

// One card template: its background picture, the avatar box, the text colour and the point
// where the first text line begins, in pixels on the card.
struct 模版信息
{
    QByteArray 背景图片;
    qint32 头像左边 = 0;
    qint32 头像顶边 = 0;
    qint32 头像宽度 = 0;
    qint32 头像高度 = 0;
    // 0x00BBGGRR, red in the low byte.
    qint32 文字颜色 = 0;
    qint32 文字左边 = 0;
    qint32 文字顶边 = 0;
};

// The template's text colour.
QColor textColorOf(const 模版信息 &模版);

// The templates in the chooser's order: chooser item k is 模版表 position k + 1.
extern std::vector<模版信息> 模版表;

// A copy of the template at a one-based position; nothing outside 1 .. size.
std::optional<模版信息> templateAt(qsizetype position);

// Builds the four built-in templates anew into 模版表.
void loadBuiltinTemplates();
