#include "cardmaker.h"

#include "animatedcard.h"
#include "cardexport.h"
#include "cardmetadata.h"
#include "defaultfont.h"
#include "files.h"
#include "pictureproblemtext.h"

#include <QDir>
#include <QFileInfo>

namespace cli {

namespace {

constexpr const char *LineNames[] = {"论坛昵称", "论坛名称", "论坛职位", "联系QQ", "个性签名"};

// The chooser's name of the template at a position.
QString chooserName(qsizetype position)
{
    return QStringLiteral("名片模版") + QString::number(position);
}

bool allDigits(const QString &text)
{
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString withPath(const QString &reason, const QString &path)
{
    return QStringLiteral("%1（%2）").arg(reason, QDir::toNativeSeparators(path));
}

} // namespace

QString extensionOf(CardFormat format)
{
    switch (format) {
    case CardFormat::Bmp:
        return QStringLiteral("bmp");
    case CardFormat::Png:
        return QStringLiteral("png");
    case CardFormat::Jpeg:
        return QStringLiteral("jpg");
    case CardFormat::Gif:
        return QStringLiteral("gif");
    }
    return QStringLiteral("png");
}

std::optional<CardFormat> formatNamed(const QString &name)
{
    const QString key = name.toLower();
    for (CardFormat format :
        {CardFormat::Bmp, CardFormat::Png, CardFormat::Jpeg, CardFormat::Gif}) {
        if (key == extensionOf(format))
            return format;
    }
    if (key == QLatin1String("jpeg"))
        return CardFormat::Jpeg;
    return std::nullopt;
}

QString applyFraming(const QString &framing, CardContent &content)
{
    // ---- Framing plugs in here: set content's framing from the value. ----
    Q_UNUSED(content);
    if (framing.isEmpty() || framing == QLatin1String("stretch")
        || framing == QStringLiteral("拉伸"))
        return {};
    return QStringLiteral("头像的取景方式“%1”还不能使用").arg(framing);
}

std::optional<模版信息> templateFromFile(const QString &path, QString *reason)
{
    // ---- Template files plug in here: read the file into a 模版信息. ----
    if (reason)
        *reason = withPath(QStringLiteral("还不能从文件读取模版"), path);
    return std::nullopt;
}

CardWorkshop::CardWorkshop()
    : m_font(defaultFont())
{
    loadBuiltinTemplates();
    m_templates = 模版表;
    for (const 模版信息 &模版 : m_templates)
        m_backgrounds.push_back(imaging::loadPicture(模版.背景图片));
    if (!m_templates.empty()) {
        m_builtinBox = avatarBoxOf(m_templates.front()).size();
        m_builtinAvatar = imaging::loadPicture(builtinAvatarBytes(), m_builtinBox);
    }
}

std::optional<模版信息> CardWorkshop::templateNamed(const QString &name, QString *reason) const
{
    const QString key = name.trimmed();
    if (key.isEmpty())
        return m_templates.empty() ? std::nullopt : std::optional(m_templates.front());
    for (qsizetype i = 1; i <= qsizetype(m_templates.size()); ++i) {
        if (key == QString::number(i) || key == chooserName(i))
            return m_templates[size_t(i - 1)];
    }
    if (allDigits(key) || (!key.contains(QLatin1Char('.')) && !key.contains(QLatin1Char('/')))) {
        if (reason)
            *reason = QStringLiteral("没有模版“%1”：内置模版是 1 到 %2（名片模版1 到 名片模版%2）")
                          .arg(key)
                          .arg(m_templates.size());
        return std::nullopt;
    }
    return templateFromFile(key, reason);
}

Picture CardWorkshop::backgroundOf(const 模版信息 &模版) const
{
    for (size_t i = 0; i < m_templates.size(); ++i) {
        if (m_templates[i].背景图片.constData() == 模版.背景图片.constData())
            return m_backgrounds[i];
    }
    return imaging::loadPicture(模版.背景图片);
}

Picture CardWorkshop::builtinAvatar(QSize box) const
{
    return box == m_builtinBox ? m_builtinAvatar : imaging::loadPicture(builtinAvatarBytes(), box);
}

QImage CardWorkshop::drawCard(const CardOrder &order, QString *reason) const
{
    QString refused;
    const std::optional<模版信息> 模版 = templateNamed(order.templateName, &refused);
    const auto fail = [&](const QString &why) {
        if (reason)
            *reason = why;
        return QImage();
    };
    if (!模版)
        return fail(refused);
    const Picture background = backgroundOf(*模版);
    if (background.isNull())
        return fail(QStringLiteral("模版的背景图片无法读取"));

    // Drawn as the window draws it, the avatar stretched into its box.
    const QSize box = avatarBoxOf(*模版).size();
    CardContent content;
    content.lines = order.lines;
    if (order.avatarPath.isEmpty()) {
        content.avatar = builtinAvatar(box);
    } else {
        const imaging::PictureFile file = imaging::readPictureFile(order.avatarPath, box);
        if (file.picture.isNull() || file.problem != imaging::PictureProblem::None)
            return fail(withPath(pictureProblemText(file.problem), order.avatarPath));
        content.avatar = file.picture;
    }
    if (const QString framing = applyFraming(order.framing, content); !framing.isEmpty())
        return fail(framing);
    const QList<int> past = linesPastCard(*模版, content.lines, m_font, background.width());
    if (!past.isEmpty())
        return fail(QStringLiteral("%1太长，超出了名片的右边")
                        .arg(QString::fromUtf8(LineNames[past.front()])));
    QImage card = renderCard(*模版, background, content, m_font);
    if (card.isNull())
        return fail(QStringLiteral("名片图片没有生成"));
    return card;
}

QByteArray CardWorkshop::encode(const CardOrder &order, const 模版信息 &模版, const QImage &card,
    const QImage &withoutAvatar) const
{
    // A card on a built-in template carries its lines and template, as the window's cards do,
    // so that the window can open it again.
    std::optional<CardRecipe> recipe;
    for (size_t i = 0; i < m_templates.size(); ++i) {
        if (m_templates[i].背景图片.constData() == 模版.背景图片.constData())
            recipe = CardRecipe {order.lines, chooserName(qsizetype(i + 1)), int(i + 1)};
    }
    if (order.format != CardFormat::Gif)
        return encodeCard(card, order.format, recipe);
    AnimatedCardSource source;
    source.card = card;
    source.withoutAvatar = withoutAvatar;
    source.avatarBox = avatarBoxOf(模版);
    source.avatarPath = order.avatarPath;
    return encodeAnimatedCard(animatedCardFrames(source), source.avatarBox, recipe);
}

QByteArray CardWorkshop::cardFile(const CardOrder &order, CardFailure *failure) const
{
    const auto fail = [&](const QString &reason) {
        if (failure)
            *failure = reason;
        return QByteArray();
    };
    for (const QString &kept : order.keep) {
        if (sys::sameFile(order.outputPath, kept))
            return fail(withPath(QStringLiteral("不能把名片写在这个文件上"), order.outputPath));
    }
    if (!order.avatarPath.isEmpty() && sys::sameFile(order.outputPath, order.avatarPath))
        return fail(withPath(QStringLiteral("那是头像所用的图片，不能写成名片"), order.outputPath));
    if (!order.replace
        && (QFileInfo::exists(order.outputPath) || QFileInfo(order.outputPath).isSymLink()))
        return fail(withPath(QStringLiteral("文件已存在（要覆盖请用 --force）"), order.outputPath));

    QString reason;
    const QImage card = drawCard(order, &reason);
    if (card.isNull())
        return fail(reason);
    QImage withoutAvatar;
    const std::optional<模版信息> 模版 = templateNamed(order.templateName, nullptr);
    if (order.format == CardFormat::Gif) {
        // The same card with a clear avatar box, under each of the avatar's frames.
        CardContent content;
        content.lines = order.lines;
        QImage clear(avatarBoxOf(*模版).size(), QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        content.avatar = Picture(clear);
        withoutAvatar = renderCard(*模版, backgroundOf(*模版), content, m_font);
    }
    const QByteArray bytes = encode(order, *模版, card, withoutAvatar);
    if (bytes.isEmpty())
        return fail(QStringLiteral("名片图片没有生成"));
    return bytes;
}

CardFailure CardWorkshop::makeCard(const CardOrder &order) const
{
    CardFailure failure;
    const QByteArray bytes = cardFile(order, &failure);
    if (bytes.isEmpty())
        return failure;
    return saveCard(order, bytes);
}

CardFailure saveCard(const CardOrder &order, const QByteArray &bytes)
{

    // Saved whole or not at all: a card killed in mid-write leaves no part of a file.
    const sys::SaveResult saved = order.replace ? sys::saveFile(order.outputPath, bytes)
                                                : sys::saveNewFile(order.outputPath, bytes);
    switch (saved.outcome) {
    case sys::SaveOutcome::Saved:
        return {};
    case sys::SaveOutcome::SavedUnconfirmed:
        return withPath(QStringLiteral("名片已写入，但未能确认已写入磁盘：%1").arg(saved.reason),
            order.outputPath);
    case sys::SaveOutcome::Failed:
        break;
    }
    if (saved.reason == QStringLiteral("文件已存在"))
        return withPath(QStringLiteral("文件已存在（要覆盖请用 --force）"), order.outputPath);
    return withPath(
        saved.reason.isEmpty() ? QStringLiteral("写入失败") : saved.reason, order.outputPath);
}

} // namespace cli
