#include "composition.h"

#include "avatarpath.h"
#include "cardmetadata.h"
#include "cardrenderer.h"
#include "drawingboard.h"
#include "editbox.h"
#include "picturecache.h"
#include "templates.h"

#include <QComboBox>

namespace {

std::optional<模版信息> currentTemplate(const CardUnits &units)
{
    return templateAt(units.组合框1->currentIndex() + 1);
}

CardLines linesOf(const CardUnits &units)
{
    CardLines lines;
    const auto boxes = units.textLineBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        lines[i] = boxes[i]->text();
    return lines;
}

struct DrawnAvatar
{
    Picture picture;
    // Empty for the built-in avatar.
    QString path;
};

// The avatar for a card with this box: the picture the path names once it is decoded; while it
// is being decoded, the avatar on the card before; the avatar of a card opened again while the
// avatar box is empty; the built-in avatar for a path that names no picture.
DrawnAvatar avatarFor(CardUnits &units, QSize box)
{
    const QString avatarPath = avatarPathIn(units);
    CardController &controller = units.controller;
    if (avatarPath.isEmpty() && !controller.openedAvatar().isNull())
        return {controller.openedAvatar().stretched(box), {}};
    if (!avatarPath.isEmpty()) {
        // A picture chosen replaces the opened card's avatar for good.
        controller.setOpenedAvatar({});
        const PictureCache::Lookup lookup = units.controller.pictures().fromFile(avatarPath, box);
        if (!lookup.picture.isNull())
            return {lookup.picture, avatarPath};
        if (lookup.pending && !controller.shownAvatar().isNull())
            return {controller.shownAvatar().stretched(box), controller.shownAvatarPath()};
    }
    return {units.controller.pictures().fromBytes(builtinAvatarBytes(), box), {}};
}

bool compose(CardUnits &units, const QImage *avatarFrame, DrawnAvatar *drawn)
{
    const std::optional<模版信息> 模版 = currentTemplate(units);
    if (!模版)
        return false;

    // The avatar is stretched into its box whatever its own shape; a path that names no
    // readable picture shows the built-in avatar.
    const QSize box = avatarBoxOf(*模版).size();
    DrawnAvatar avatar;
    if (avatarFrame)
        avatar.picture = Picture(*avatarFrame).stretched(box);
    if (avatar.picture.isNull())
        avatar = avatarFor(units, box);

    const QImage card = renderCard(*模版, units.controller.pictures().fromBytes(模版->背景图片),
        {linesOf(units), avatar.picture}, units.合成画板->font());
    DrawingBoard &合成画板 = *units.合成画板;
    合成画板.resize(card.width(), card.height());
    合成画板.setImage(card);
    if (drawn)
        *drawn = std::move(avatar);
    return true;
}

} // namespace

QString avatarPathIn(const CardUnits &units)
{
    return units.编辑框5 ? avatarPathFromText(units.编辑框5->text()) : QString();
}

QRect avatarBox(const CardUnits &units)
{
    const std::optional<模版信息> 模版 = currentTemplate(units);
    return 模版 ? avatarBoxOf(*模版) : QRect();
}

imaging::PictureProblem avatarProblem(CardUnits &units)
{
    const QRect box = avatarBox(units);
    const QString avatarPath = avatarPathIn(units);
    if (avatarPath.isEmpty() || box.isEmpty())
        return imaging::PictureProblem::None;
    return units.controller.pictures().fromFile(avatarPath, box.size()).problem;
}

QList<EditBox *> linesPastCard(const CardUnits &units)
{
    QList<EditBox *> cut;
    const std::optional<模版信息> 模版 = currentTemplate(units);
    if (!模版 || units.显示画板->isHidden())
        return cut;
    const auto boxes = units.textLineBoxes();
    for (const int index :
        linesPastCard(*模版, linesOf(units), units.合成画板->font(), units.显示画板->width()))
        cut << boxes[size_t(index)];
    return cut;
}

CardRecipe cardRecipe(const CardUnits &units)
{
    CardRecipe recipe;
    recipe.lines = linesOf(units);
    recipe.templateName = units.组合框1->currentText();
    recipe.templatePosition = units.组合框1->currentIndex() + 1;
    return recipe;
}

bool showsOpenedAvatar(const CardUnits &units)
{
    return avatarPathIn(units).isEmpty() && !units.controller.openedAvatar().isNull();
}

bool composeCard(CardUnits &units, const QImage *avatarFrame)
{
    return compose(units, avatarFrame, nullptr);
}

void 画名片(CardUnits &units)
{
    DrawnAvatar avatar;
    if (!compose(units, nullptr, &avatar))
        return;
    units.controller.setShownAvatar(std::move(avatar.picture), std::move(avatar.path));
    DrawingBoard &合成画板 = *units.合成画板;
    DrawingBoard &显示画板 = *units.显示画板;

    // The first card, and only a change of the card's size after it, places the display board,
    // centred in the preview frame; later resizes of the frame leave the card where it is. The
    // board still hidden marks the first card: it may already have the card's size by chance.
    if (合成画板.width() != 显示画板.width() || 合成画板.height() != 显示画板.height()
        || 显示画板.isHidden()) {
        显示画板.resize(合成画板.width(), 合成画板.height());
        const QSize frame = units.画板1->clientSize();
        显示画板.move(int((frame.width() - 显示画板.width()) / 2.0),
            int((frame.height() - 显示画板.height()) / 2.0));
    }
    if (显示画板.isHidden())
        显示画板.show();
    合成画板.copyTo(显示画板);
    合成画板.clear();
}

void 初始化模版(CardUnits &units)
{
    loadBuiltinTemplates();
    units.组合框1->clear();
    const qsizetype count = qsizetype(模版表.size());
    for (qsizetype i = 1; i <= count; ++i)
        units.组合框1->addItem(QStringLiteral("名片模版") + QString::number(i), int(i));
    units.组合框1->setCurrentIndex(0);

    画名片(units);
}
