#include "templates.h"

#include "assets.h"

std::vector<模版信息> 模版表;

QColor textColorOf(const 模版信息 &模版)
{
    const auto bgr = quint32(模版.文字颜色);
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

std::optional<模版信息> templateAt(qsizetype position)
{
    if (position < 1 || position > qsizetype(模版表.size()))
        return std::nullopt;
    return 模版表[size_t(position - 1)];
}

void loadBuiltinTemplates()
{
    模版表.clear();

    // The four templates share the avatar box, the text colour and origin; only the
    // background changes between them.
    模版信息 working;
    working.背景图片 = assets::bytes(QStringLiteral("模版背景1"));
    working.头像左边 = 12;
    working.头像顶边 = 32;
    working.头像宽度 = 90;
    working.头像高度 = 90;
    working.文字颜色 = 0xFFFFFF;
    working.文字左边 = 120;
    working.文字顶边 = 32;
    模版表.push_back(working);
    for (const char *background : {"模版背景2", "模版背景3", "模版背景4"}) {
        working.背景图片 = assets::bytes(QString::fromUtf8(background));
        模版表.push_back(working);
    }
}
