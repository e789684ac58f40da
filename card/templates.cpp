/*
 * Keeps the chooser's template table: the four built-in templates, each the shared layout with its
 * own asset background, then the member's stored templates appended after them.
 * loadBuiltinTemplates clears the table, so it must run before loadMemberTemplates, which only
 * appends.
 */
#include "templates.h"

#include "assets.h"
#include "templatestore.h"

namespace card {

std::vector<模版信息> 模版表;

std::optional<模版信息> templateAt(qsizetype position)
{
    // One-based: position 1 is element 0, and 0, negatives or positions past the end give nothing.
    if (position < 1 || position > qsizetype(模版表.size()))
        return std::nullopt;
    return 模版表[size_t(position - 1)];
}

模版信息 builtinLayout()
{
    模版信息 layout;
    layout.头像左边 = 12;
    layout.头像顶边 = 32;
    layout.头像宽度 = 90;
    layout.头像高度 = 90;
    layout.文字颜色 = 0xFFFFFF;
    layout.文字左边 = 120;
    layout.文字顶边 = 32;
    return layout;
}

void loadBuiltinTemplates()
{
    模版表.clear();

    // The four templates share the avatar box, the text colour and origin; only the
    // background changes between them.
    模版信息 working = builtinLayout();
    for (const char *background : {"模版背景1", "模版背景2", "模版背景3", "模版背景4"}) {
        working.背景图片 = assets::bytes(QString::fromUtf8(background));
        模版表.push_back(working);
    }
}

void loadMemberTemplates()
{
    for (模版信息 &模版 : readStoredTemplates())
        模版表.push_back(std::move(模版));
}

QString templateTitle(qsizetype position)
{
    const std::optional<模版信息> 模版 = templateAt(position);
    if (模版 && !模版->name.isEmpty())
        return 模版->name;
    // Built-ins have empty names, so position 2 gives 名片模版2; a position outside the table is
    // numbered the same way.
    return QStringLiteral("名片模版") + QString::number(position);
}

} // namespace card
