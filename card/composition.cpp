#include "composition.h"

#include "assets.h"
#include "avatarpath.h"
#include "drawingboard.h"
#include "editbox.h"
#include "files.h"
#include "picturecache.h"
#include "templates.h"

#include <QComboBox>
#include <QFontMetrics>

namespace {

// Each text line's caption on the card, in the order of CardUnits::textLineBoxes(); the lines
// are packed from the top: an empty line takes no room.
constexpr const char *LineCaptions[]
    = {"论坛昵称：", "论坛名称：", "论坛职位：", "联系ＱＱ：", "个性签名："};
constexpr int LineSpacing = 20;

// The lines that are not blank, with their captions.
QList<std::pair<EditBox *, QString>> writtenLines(const CardUnits &units)
{
    QList<std::pair<EditBox *, QString>> lines;
    const auto boxes = units.textLineBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const QString text = boxes[i]->text();
        if (!text.trimmed().isEmpty())
            lines.append({boxes[i], QString::fromUtf8(LineCaptions[i]) + text});
    }
    return lines;
}

std::optional<模版信息> currentTemplate(const CardUnits &units)
{
    return templateAt(units.组合框1->currentIndex() + 1);
}

} // namespace

const QByteArray &builtinAvatarBytes()
{
    static const QByteArray bytes = assets::bytes(QStringLiteral("默认头像"));
    return bytes;
}

QRect avatarBox(const CardUnits &units)
{
    const std::optional<模版信息> 模版 = currentTemplate(units);
    if (!模版)
        return {};
    return QRect(模版->头像左边, 模版->头像顶边, 模版->头像宽度, 模版->头像高度);
}

PictureCache &avatarPictures()
{
    static PictureCache cache;
    return cache;
}

imaging::PictureProblem avatarProblem(CardUnits &units)
{
    const QRect box = avatarBox(units);
    const QString avatarPath = avatarPathIn(units);
    if (avatarPath.isEmpty() || box.isEmpty())
        return imaging::PictureProblem::None;
    return avatarPictures().fromFile(avatarPath, box.size()).problem;
}

QList<EditBox *> linesPastCard(const CardUnits &units)
{
    QList<EditBox *> cut;
    const std::optional<模版信息> 模版 = currentTemplate(units);
    if (!模版 || units.显示画板->isHidden())
        return cut;
    const QFontMetrics metrics(units.合成画板->font());
    const int room = units.显示画板->width() - 模版->文字左边;
    for (const auto &[box, line] : writtenLines(units)) {
        if (metrics.horizontalAdvance(line) > room)
            cut << box;
    }
    return cut;
}

namespace {

struct DrawnAvatar
{
    Picture picture;
    // Empty for the built-in avatar.
    QString path;
};

// The avatar for a card with this box: the picture the path names once it is decoded; while it
// is being decoded, the avatar on the card before; the built-in avatar for a path that names
// no picture.
DrawnAvatar avatarFor(CardUnits &units, QSize box)
{
    const QString avatarPath = avatarPathIn(units);
    if (!avatarPath.isEmpty()) {
        const PictureCache::Lookup lookup = avatarPictures().fromFile(avatarPath, box);
        if (!lookup.picture.isNull())
            return {lookup.picture, avatarPath};
        if (lookup.pending && !units.shownAvatar.isNull())
            return {units.shownAvatar.stretched(box), units.shownAvatarPath};
    }
    return {avatarPictures().fromBytes(builtinAvatarBytes(), box), {}};
}

bool compose(CardUnits &units, const QImage *avatarFrame, DrawnAvatar *drawn)
{
    const std::optional<模版信息> 模版 = currentTemplate(units);
    if (!模版)
        return false;
    DrawingBoard &合成画板 = *units.合成画板;

    const Picture background = avatarPictures().fromBytes(模版->背景图片);
    合成画板.resize(background.width(), background.height());
    合成画板.drawPicture(background, 0, 0);

    // The avatar is stretched into its box whatever its own shape; a path that names no
    // readable picture shows the built-in avatar.
    const QSize box(模版->头像宽度, 模版->头像高度);
    DrawnAvatar avatar;
    if (avatarFrame)
        avatar.picture = Picture(*avatarFrame).stretched(box);
    if (avatar.picture.isNull())
        avatar = avatarFor(units, box);
    合成画板.drawPicture(avatar.picture, 模版->头像左边, 模版->头像顶边);
    if (drawn)
        *drawn = std::move(avatar);

    合成画板.setTextColor(quint32(模版->文字颜色));
    int offset = 0;
    for (const auto &[box, line] : writtenLines(units)) {
        合成画板.writeText(模版->文字左边, 模版->文字顶边 + offset, line);
        offset += LineSpacing;
    }
    return true;
}

} // namespace

bool composeCard(CardUnits &units, const QImage *avatarFrame)
{
    return compose(units, avatarFrame, nullptr);
}

void 画名片(CardUnits &units)
{
    DrawnAvatar avatar;
    if (!compose(units, nullptr, &avatar))
        return;
    units.shownAvatar = std::move(avatar.picture);
    units.shownAvatarPath = std::move(avatar.path);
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
