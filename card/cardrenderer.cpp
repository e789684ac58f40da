/*
 * Draws a card into an image with no window, from a template, a decoded background, the card's
 * content and a font. The background goes down first, then the framed avatar in the template's
 * box, then the captioned lines, each drawn over the one before. linesPastCard measures the same
 * captioned lines that renderCard draws, both through writtenLines, so the indexes it reports
 * match the lines drawn.
 */
#include "cardrenderer.h"

#include "assets.h"
#include "cardlines.h"
#include "linefit.h"
#include "templatetext.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>

namespace card {

namespace {

// The card's size: the template's; a template without one takes its background's.
QSize cardSizeOf(const 模版信息 &模版, const Picture &background)
{
    // Example: a template with no card size and a 400×200 background gives a 400×200 card.
    return 模版.cardSize.isValid() && !模版.cardSize.isEmpty()
        ? 模版.cardSize
        : QSize(background.width(), background.height());
}

// The background fills the card; one of another size is stretched to it.
void drawBackground(QPainter &painter, const Picture &background, QSize card)
{
    // A null background of another size draws nothing, so the card stays transparent there.
    if (QSize(background.width(), background.height()) == card)
        painter.drawImage(0, 0, background.image());
    else if (!background.isNull())
        painter.drawImage(QRect(QPoint(0, 0), card), background.image());
}

} // namespace

QString lineCaption(int index)
{
    // Precondition: index lies within LineTable.
    Q_ASSERT(index >= 0 && index < int(LineTable.size()));
    return QString::fromUtf8(LineTable[std::size_t(index)].caption);
}

QRect avatarBoxOf(const 模版信息 &模版)
{
    return QRect(模版.头像左边, 模版.头像顶边, 模版.头像宽度, 模版.头像高度);
}

QList<std::pair<int, QString>> writtenLines(const CardLines &lines)
{
    QList<std::pair<int, QString>> written;
    for (int i = 0; i < int(lines.size()); ++i) {
        // Whitespace-only lines are skipped but the index is kept. Lines {"a", "", "b", …} give
        // pairs 0 and 2, which still point back into CardLines.
        if (!lines[size_t(i)].trimmed().isEmpty())
            written.append({i, lineCaption(i) + QStringLiteral("：") + lines[size_t(i)]});
    }
    return written;
}

QImage renderCard(
    const 模版信息 &模版, const Picture &background, const CardContent &content, const QFont &font)
{
    QImage card(cardSizeOf(模版, background), QImage::Format_ARGB32_Premultiplied);
    // An empty size, such as no template size and an undecoded background, gives a null image that
    // is returned undrawn.
    if (card.isNull())
        return card;
    card.fill(Qt::transparent);
    QPainter painter(&card);
    drawBackground(painter, background, card.size());
    drawFramedAvatar(painter, avatarBoxOf(模版), content.avatar.image(), content.framing);
    // The shrink room is the width right of the text origin: a 400-wide card with text at 20 gives
    // 380. Without shrinking, 0 is passed.
    drawTemplateText(painter, 模版, font, writtenLines(content.lines),
        content.shrinkToFit ? card.width() - 模版.文字左边 : 0);
    return card;
}

QList<int> linesPastCard(const 模版信息 &模版, const CardLines &lines, const QFont &font,
    int cardWidth, bool shrinkToFit)
{
    QList<int> cut;
    const QFont lineFont = templateFont(模版, font);
    const int room = cardWidth - 模版.文字左边;
    for (const auto &[index, line] : templateLines(模版, writtenLines(lines))) {
        if (!lineFits(lineFont, line, room, shrinkToFit))
            cut << index;
    }
    return cut;
}

const QByteArray &builtinAvatarBytes()
{
    // A function-local static, so the asset is read once, on the first call.
    static const QByteArray bytes = assets::bytes(QStringLiteral("默认头像"));
    return bytes;
}

} // namespace card
