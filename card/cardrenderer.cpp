#include "cardrenderer.h"

#include "assets.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr const char *LineCaptions[] = {"论坛昵称", "论坛名称", "论坛职位", "联系ＱＱ", "个性签名"};
constexpr int LineSpacing = 20;

} // namespace

QString lineCaption(int index)
{
    Q_ASSERT(index >= 0 && index < int(std::size(LineCaptions)));
    return QString::fromUtf8(LineCaptions[index]);
}

QRect avatarBoxOf(const 模版信息 &模版)
{
    return QRect(模版.头像左边, 模版.头像顶边, 模版.头像宽度, 模版.头像高度);
}

QList<std::pair<int, QString>> writtenLines(const CardLines &lines)
{
    QList<std::pair<int, QString>> written;
    for (int i = 0; i < int(lines.size()); ++i) {
        if (!lines[size_t(i)].trimmed().isEmpty())
            written.append({i, lineCaption(i) + QStringLiteral("：") + lines[size_t(i)]});
    }
    return written;
}

QImage renderCard(
    const 模版信息 &模版, const Picture &background, const CardContent &content, const QFont &font)
{
    QImage card(background.width(), background.height(), QImage::Format_ARGB32_Premultiplied);
    if (card.isNull())
        return card;
    card.fill(Qt::transparent);
    QPainter painter(&card);
    painter.drawImage(0, 0, background.image());
    if (!content.avatar.isNull())
        painter.drawImage(模版.头像左边, 模版.头像顶边, content.avatar.image());
    painter.setFont(font);
    painter.setPen(textColorOf(模版));
    const int ascent = QFontMetrics(font).ascent();
    int offset = 0;
    for (const auto &[index, line] : writtenLines(content.lines)) {
        painter.drawText(模版.文字左边, 模版.文字顶边 + offset + ascent, line);
        offset += LineSpacing;
    }
    return card;
}

QList<int> linesPastCard(
    const 模版信息 &模版, const CardLines &lines, const QFont &font, int cardWidth)
{
    QList<int> cut;
    const QFontMetrics metrics(font);
    const int room = cardWidth - 模版.文字左边;
    for (const auto &[index, line] : writtenLines(lines)) {
        if (metrics.horizontalAdvance(line) > room)
            cut << index;
    }
    return cut;
}

const QByteArray &builtinAvatarBytes()
{
    static const QByteArray bytes = assets::bytes(QStringLiteral("默认头像"));
    return bytes;
}
