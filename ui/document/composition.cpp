#include "composition.h"

#include "avatarpath.h"
#include "cardmetadata.h"
#include "cardpreviewsize.h"
#include "cardrenderer.h"
#include "drawingboard.h"
#include "editbox.h"
#include "picturecache.h"
#include "templatebackground.h"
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

// What the avatar's picture is decoded to for a box: the box itself when it is stretched, its
// own shape covering the box at the largest zoom when it is cropped.
struct AvatarSizing
{
    QSize size;
    imaging::Sizing sizing = imaging::Sizing::Stretch;
};

AvatarSizing avatarSizingFor(const CardUnits &units, QSize box)
{
    if (units.controller.framing().fit == AvatarFit::Crop)
        return {croppedAvatarCover(box), imaging::Sizing::Cover};
    return {box, imaging::Sizing::Stretch};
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
    const AvatarSizing wanted = avatarSizingFor(units, box);
    CardController &controller = units.controller;
    if (avatarPath.isEmpty() && !controller.openedAvatar().isNull())
        return {controller.openedAvatar().stretched(box), {}};
    if (!avatarPath.isEmpty()) {
        // A picture chosen replaces the opened card's avatar for good.
        controller.setOpenedAvatar({});
        const PictureCache::Lookup lookup
            = units.controller.pictures().fromFile(avatarPath, wanted.size, wanted.sizing);
        if (!lookup.picture.isNull())
            return {lookup.picture, avatarPath};
        // A cropped avatar is drawn in its own shape, whatever its size.
        if (lookup.pending && !controller.shownAvatar().isNull())
            return {wanted.sizing == imaging::Sizing::Cover
                    ? controller.shownAvatar()
                    : controller.shownAvatar().stretched(box),
                controller.shownAvatarPath()};
    }
    return {units.controller.pictures().fromBytes(builtinAvatarBytes(), wanted.size, wanted.sizing),
        {}};
}

bool compose(CardUnits &units, const QImage *avatarFrame, DrawnAvatar *drawn)
{
    const std::optional<模版信息> 模版 = currentTemplate(units);
    if (!模版)
        return false;

    // The avatar is stretched into its box whatever its own shape, unless the member crops it;
    // a path that names no readable picture shows the built-in avatar.
    const QSize box = avatarBoxOf(*模版).size();
    units.controller.followAvatar(avatarPathIn(units));
    DrawnAvatar avatar;
    if (avatarFrame)
        avatar.picture = Picture(*avatarFrame).stretched(box);
    // A template without an avatar box draws no avatar.
    if (avatar.picture.isNull() && !box.isEmpty())
        avatar = avatarFor(units, box);

    const CardContent content {
        linesOf(units), avatar.picture, units.controller.framing(), units.controller.shrinkToFit()};
    // A template whose background cannot be drawn draws no card: the card shown stays.
    const TemplateBackground background = templateBackground(*模版);
    if (!background.usable())
        return false;
    const QImage card = renderCard(*模版, background.picture, content, units.合成画板->font());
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
    const AvatarSizing wanted = avatarSizingFor(units, box.size());
    return units.controller.pictures().fromFile(avatarPath, wanted.size, wanted.sizing).problem;
}

QList<EditBox *> linesPastCard(const CardUnits &units)
{
    QList<EditBox *> cut;
    const std::optional<模版信息> 模版 = currentTemplate(units);
    if (!模版 || units.显示画板->isHidden())
        return cut;
    const auto boxes = units.textLineBoxes();
    for (const int index : linesPastCard(*模版, linesOf(units), units.合成画板->font(),
             units.显示画板->pictureSize().width(), units.controller.shrinkToFit()))
        cut << boxes[size_t(index)];
    return cut;
}

CardRecipe cardRecipe(const CardUnits &units)
{
    CardRecipe recipe;
    recipe.lines = linesOf(units);
    recipe.templateName = units.组合框1->currentText();
    recipe.templatePosition = units.组合框1->currentIndex() + 1;
    recipe.shrinkToFit = units.controller.shrinkToFit();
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
    // A card larger than the frame is shown scaled down to it; the board keeps the whole card.
    // A frame smaller than the classic card shows it as ever, cut at the frame's edge.
    const QSize frame = units.画板1->clientSize();
    const QSize card = 合成画板.size();
    if (card != 显示画板.pictureSize() || 显示画板.isHidden()) {
        const QSize shown = shownCardSize(card, frame.expandedTo(ClassicCardSize));
        显示画板.resize(shown);
        显示画板.setPictureSize(shown == card ? QSize() : card);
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
    loadMemberTemplates();
    units.组合框1->clear();
    const qsizetype count = qsizetype(模版表.size());
    for (qsizetype i = 1; i <= count; ++i)
        units.组合框1->addItem(templateTitle(i), int(i));
    units.组合框1->setCurrentIndex(0);

    画名片(units);
}
