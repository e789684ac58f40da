#include "composition.h"

#include "cardmaker.h"
#include "cardmetadata.h"
#include "cardpreviewsize.h"
#include "cardrenderer.h"
#include "drawingboard.h"
#include "editbox.h"
#include "picturecache.h"
#include "templatebackground.h"
#include "templates.h"

#include <QComboBox>

namespace ui {

using card::avatarBoxOf;
using card::AvatarDecoding;
using card::avatarDecodingFor;
using card::builtinAvatarBytes;
using card::Card;
using card::CardMaker;
using card::CardRecipe;
using card::ChosenTemplate;
using card::loadBuiltinTemplates;
using card::loadMemberTemplates;
using card::PictureCache;
using card::templateAt;
using card::templateTitle;
using card::模版信息;
using card::模版表;

namespace {

std::optional<模版信息> currentTemplate(const CardUnits &units)
{
    return templateAt(units.document.templatePosition());
}

std::optional<ChosenTemplate> chosenTemplate(const CardUnits &units)
{
    const qsizetype position = units.document.templatePosition();
    std::optional<模版信息> 模版 = templateAt(position);
    if (!模版)
        return std::nullopt;
    return ChosenTemplate {std::move(*模版), int(position)};
}

} // namespace

CardMaker &windowCardMaker()
{
    // The window's templates are in 模版表 already: 初始化模版 builds them. Kept until the
    // process ends, past the application and its fonts.
    static CardMaker *const maker = new CardMaker(CardMaker::MemberTemplates::InCatalogue);
    return *maker;
}

std::optional<Card> cardIn(const CardUnits &units)
{
    std::optional<ChosenTemplate> chosen = chosenTemplate(units);
    if (!chosen)
        return std::nullopt;
    Card card;
    card.lines = units.document.lines();
    card.chosen = std::move(*chosen);
    card.framing = units.document.framing();
    card.shrinkToFit = units.document.shrinkToFit();
    card.avatarPath = units.document.shownAvatarPath();
    return card;
}

namespace {

AvatarDecoding avatarSizingFor(const CardUnits &units, QSize box)
{
    return avatarDecodingFor(box, units.document.framing());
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
    const AvatarDecoding wanted = avatarSizingFor(units, box);
    CardDocument &document = units.document;
    if (avatarPath.isEmpty() && !document.openedAvatar().isNull())
        return {document.openedAvatar().stretched(box), {}};
    if (!avatarPath.isEmpty()) {
        const PictureCache::Lookup lookup
            = units.document.pictures().fromFile(avatarPath, wanted.size, wanted.sizing);
        if (!lookup.picture.isNull())
            return {lookup.picture, avatarPath};
        // A cropped avatar is drawn in its own shape, whatever its size.
        if (lookup.pending && !document.shownAvatar().isNull())
            return {wanted.sizing == imaging::Sizing::Cover ? document.shownAvatar()
                                                            : document.shownAvatar().stretched(box),
                document.shownAvatarPath()};
    }
    return {
        units.document.pictures().fromBytes(builtinAvatarBytes(), wanted.size, wanted.sizing), {}};
}

bool compose(CardUnits &units, const QImage *avatarFrame, DrawnAvatar *drawn)
{
    const std::optional<Card> card = cardIn(units);
    if (!card)
        return false;

    // The avatar is stretched into its box whatever its own shape, unless the member crops it;
    // a path that names no readable picture shows the built-in avatar.
    const QSize box = avatarBoxOf(card->chosen.模版).size();
    DrawnAvatar avatar;
    if (avatarFrame)
        avatar.picture = Picture(*avatarFrame).stretched(box);
    // A template without an avatar box draws no avatar.
    if (avatar.picture.isNull() && !box.isEmpty())
        avatar = avatarFor(units, box);

    // A template whose background cannot be drawn draws no card: the card shown stays.
    CardMaker &maker = windowCardMaker();
    if (maker.background(card->chosen.模版).isNull())
        return false;
    maker.setFont(units.合成画板->font());
    const QImage image = maker.render(*card, avatar.picture);
    DrawingBoard &合成画板 = *units.合成画板;
    合成画板.resize(image.width(), image.height());
    合成画板.setImage(image);
    if (drawn)
        *drawn = std::move(avatar);
    return true;
}

} // namespace

QString avatarPathIn(const CardUnits &units)
{
    return units.document.avatarPath();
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
    const AvatarDecoding wanted = avatarSizingFor(units, box.size());
    return units.document.pictures().fromFile(avatarPath, wanted.size, wanted.sizing).problem;
}

QList<EditBox *> linesPastCard(const CardUnits &units)
{
    QList<EditBox *> cut;
    const std::optional<模版信息> 模版 = currentTemplate(units);
    if (!模版)
        return cut;
    const auto boxes = units.textLineBoxes();
    for (const int index : card::linesPastCard(*模版, units.document.lines(),
             units.合成画板->font(), 模版->cardSize.width(), units.document.shrinkToFit()))
        cut << boxes[size_t(index)];
    return cut;
}

CardRecipe cardRecipe(const CardUnits &units)
{
    const std::optional<Card> card = cardIn(units);
    if (card)
        return CardMaker::recipeOf(*card);
    CardRecipe recipe;
    recipe.lines = units.document.lines();
    return recipe;
}

bool showsOpenedAvatar(const CardUnits &units)
{
    return avatarPathIn(units).isEmpty() && !units.document.openedAvatar().isNull();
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
    units.document.setShownAvatar(std::move(avatar.picture), std::move(avatar.path));
    DrawingBoard &合成画板 = *units.合成画板;
    DrawingBoard &显示画板 = *units.显示画板;

    // The first card, and only a change of the card's size after it, places the display board,
    // centred in the part of the preview frame that is seen; later resizes of the frame leave
    // the card where it is. The board still hidden marks the first card: it may already have the
    // card's size by chance. A card larger than that part is shown scaled down to it, free of
    // the framing controls at its foot; the board keeps the whole card. A frame smaller than the
    // classic card shows it as ever, cut at the frame's edge.
    const QSize frame = units.previewRoom.isEmpty()
        ? units.画板1->clientSize()
        : units.previewRoom.boundedTo(units.画板1->clientSize());
    const QSize card = 合成画板.size();
    if (card != 显示画板.pictureSize() || 显示画板.isHidden()) {
        const QSize shown = shownCardSize(card,
            frame.expandedTo(ClassicCardSize)
                .shrunkBy({0, PreviewFootHeight, 0, PreviewFootHeight})
                .expandedTo(ClassicCardSize));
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
    // Refilled as one change of the card, below.
    const QSignalBlocker refilling(units.组合框1);
    units.组合框1->clear();
    const qsizetype count = qsizetype(模版表.size());
    for (qsizetype i = 1; i <= count; ++i)
        units.组合框1->addItem(templateTitle(i), int(i));
    units.组合框1->setCurrentIndex(0);
    // The card's document follows, and its preview composes the first card.
    units.document.templatesReloaded(1);
}

} // namespace ui
