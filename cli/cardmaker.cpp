/*
 * Turns a card order into the bytes of a card file and saves them. CardWorkshop picks a template
 * by its chooser position or name, by a key it has already resolved, from the member's stored
 * templates, or from a template file. It then draws the card with that template's background and
 * the avatar, refusing it when a line runs past the right edge, and encodes it with a recipe; a
 * GIF gets the avatar's frames. The built-in templates and their backgrounds are decoded once at
 * construction, and the stored templates are read once, on first need. Resolved keys are cached
 * under a lock, and saveCard writes the result whole.
 */
#include "cardmaker.h"

#include "animatedcard.h"
#include "cardexport.h"
#include "cardmetadata.h"
#include "defaultfont.h"
#include "files.h"
#include "framingoption.h"
#include "pictureproblemtext.h"
#include "templatebackground.h"
#include "templatefile.h"
#include "templatestore.h"

#include <QDir>
#include <QFileInfo>

namespace cli {

namespace {

// Indexed by the line numbers linesPastCard returns, in the card's line order; the first line past
// the edge names the failure.
constexpr const char *LineNames[] = {"论坛昵称", "论坛名称", "论坛职位", "联系QQ", "个性签名"};

// The chooser's name of the template at a position.
QString chooserName(qsizetype position)
{
    // Positions count from 1: position 3 gives "名片模版3".
    return QStringLiteral("名片模版") + QString::number(position);
}

bool allDigits(const QString &text)
{
    // At most nine characters, so a longer run of digits is not treated as a number here and may
    // still be tried as a file.
    if (text.isEmpty() || text.size() > 9)
        return false;
    // Only ASCII '0' to '9' count; full-width and other digits make this false.
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString withPath(const QString &reason, const QString &path)
{
    // The reason, then the path with native separators in full-width parentheses.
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
    // Reached only for a value outside the four cases; it falls back to PNG.
    return QStringLiteral("png");
}

std::optional<CardFormat> formatNamed(const QString &name)
{
    // Lowercased, so "PNG" and "Png" both match.
    const QString key = name.toLower();
    for (CardFormat format :
        {CardFormat::Bmp, CardFormat::Png, CardFormat::Jpeg, CardFormat::Gif}) {
        if (key == extensionOf(format))
            return format;
    }
    // "jpeg" is accepted too, although extensionOf always gives "jpg".
    if (key == QLatin1String("jpeg"))
        return CardFormat::Jpeg;
    return std::nullopt;
}

// Returns an empty string on success; on a bad framing it returns the problem text and leaves
// content untouched.
QString applyFraming(const QString &framing, CardContent &content)
{
    QString problem;
    const std::optional<AvatarFraming> framed = framingNamed(framing, &problem);
    if (!framed)
        return problem;
    content.framing = *framed;
    return {};
}

std::optional<模版信息> templateFromFile(const QString &path, QString *reason)
{
    const auto fail = [&](const QString &why) -> std::optional<模版信息> {
        if (reason)
            *reason = withPath(why, path);
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("模版文件不存在"));
    if (!info.isFile())
        return fail(QStringLiteral("模版不是普通文件"));
    // The size is checked before any reading, and the limit is shown in MB by the shift: a limit
    // of 8388608 bytes would show as 8.
    if (info.size() > TemplateFileLimit)
        return fail(QStringLiteral("模版文件太大（最大 %1 MB）").arg(TemplateFileLimit >> 20));
    // The read is bounded by the same limit, in case the file grew after the size check.
    const std::optional<sys::FileContents> contents = sys::readRegularFile(path, TemplateFileLimit);
    if (!contents)
        return fail(QStringLiteral("模版文件无法读取"));
    TemplateReading reading = readTemplate(contents->bytes);
    // readTemplate's own problem is passed on; a generic message is used only when it gave none.
    if (!reading.value)
        return fail(
            reading.problem.isEmpty() ? QStringLiteral("不是有效的模版文件") : reading.problem);
    // The template remembers the file it came from.
    reading.value->filePath = path;
    return reading.value;
}

CardWorkshop::CardWorkshop()
    : m_font(defaultFont())
{
    loadBuiltinTemplates();
    // m_backgrounds is filled in the same order as m_templates, so index i of each belongs to the
    // same template.
    m_templates = 模版表;
    for (const 模版信息 &模版 : m_templates)
        m_backgrounds.push_back(imaging::loadPicture(模版.背景图片));
    if (!m_templates.empty()) {
        // The first template's avatar box sets the built-in avatar's size; the stretched and cover
        // decodings made here are reused only at exactly these sizes.
        m_builtinBox = avatarBoxOf(m_templates.front()).size();
        m_builtinAvatar = imaging::loadPicture(builtinAvatarBytes(), m_builtinBox);
        m_builtinCover = imaging::loadPicture(
            builtinAvatarBytes(), croppedAvatarCover(m_builtinBox), imaging::Sizing::Cover);
    }
}

const QList<模版信息> &CardWorkshop::storedTemplates() const
{
    // The folder is read at most once, and only when a key is neither built-in nor already
    // remembered; every later call returns the same list.
    std::call_once(m_storeRead, [this] { m_stored = readStoredTemplates(); });
    return m_stored;
}

std::optional<CardWorkshop::ChosenTemplate> CardWorkshop::remembered(const QString &key) const
{
    // The cache is shared by const methods that the batch calls from several pool threads, so
    // every look-up and insert takes the lock.
    std::lock_guard guard(m_lock);
    for (const auto &[known, chosen] : m_chosen) {
        if (known == key)
            return chosen;
    }
    return std::nullopt;
}

// Once 32 keys are kept, later ones are returned but not stored, so each of those is resolved and
// decoded again on every use; nothing is evicted.
CardWorkshop::ChosenTemplate CardWorkshop::remember(const QString &key, ChosenTemplate chosen) const
{
    // A few templates are kept decoded; a list naming more files than that reads them again.
    constexpr std::size_t Kept = 32;
    std::lock_guard guard(m_lock);
    if (m_chosen.size() < Kept)
        m_chosen.emplace_back(key, chosen);
    return chosen;
}

std::optional<CardWorkshop::ChosenTemplate> CardWorkshop::chooseTemplate(
    const QString &name, QString *reason) const
{
    // An empty name picks the first built-in at position 1; the result is empty only when there
    // are no built-ins.
    const QString key = name.trimmed();
    if (key.isEmpty())
        return m_templates.empty()
            ? std::nullopt
            : std::optional(ChosenTemplate {m_templates.front(), m_backgrounds.front(), 1});
    // Built-ins match by position or chooser name: with n built-ins, "3" and "名片模版3" pick the
    // third. They are checked before the cache, so they are never stored there.
    for (qsizetype i = 1; i <= qsizetype(m_templates.size()); ++i) {
        if (key == QString::number(i) || key == chooserName(i))
            return ChosenTemplate {
                m_templates[size_t(i - 1)], m_backgrounds[size_t(i - 1)], int(i)};
    }
    if (std::optional<ChosenTemplate> known = remembered(key))
        return known;

    // The member's own templates follow the built-in ones, in the chooser's order.
    const QList<模版信息> &stored = storedTemplates();
    // Stored templates continue the numbering: with 10 built-ins the first stored template is 11.
    const qsizetype first = qsizetype(m_templates.size()) + 1;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        // Names are compared case-insensitively, and the first match wins.
        if (key == QString::number(first + i)
            || key.compare(stored[i].name, Qt::CaseInsensitive) == 0) {
            // Only the header was checked when the store was read; the background is decoded here,
            // and an unusable one is refused with the template's file and is not remembered.
            const TemplateBackground background = templateBackground(stored[i]);
            if (!background.usable()) {
                if (reason)
                    *reason = withPath(QStringLiteral("模版“%1”的背景图片无法读取：%2")
                                           .arg(key, background.problem),
                        stored[i].filePath);
                return std::nullopt;
            }
            return remember(key, {stored[i], background.picture, int(first + i)});
        }
    }

    // Anything else that names no file is a template that is not there.
    if (allDigits(key)
        || (!QFileInfo::exists(key) && !key.contains(QLatin1Char('/'))
            && !key.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))) {
        // Digits only, or a key that is no existing path, has no slash and does not end in ".png",
        // is taken as a template that is not there; the reason lists the built-in range and the
        // member's names.
        if (reason) {
            QString known = QStringLiteral("内置模版是 1 到 %1（名片模版1 到 名片模版%1）")
                                .arg(m_templates.size());
            if (!stored.isEmpty()) {
                QStringList names;
                for (const 模版信息 &模版 : stored)
                    names << 模版.name;
                known += QStringLiteral("；你的模版：%1").arg(names.join(QStringLiteral("、")));
            }
            *reason = QStringLiteral("没有模版“%1”：%2").arg(key, known);
        }
        return std::nullopt;
    }
    // Anything else is read as a template file, and its failure reason already carries the path.
    std::optional<模版信息> fromFile = templateFromFile(key, reason);
    if (!fromFile)
        return std::nullopt;
    // An installed template keeps its place in the chooser, for the card's recipe.
    int position = 0;
    // A file whose template has the same name as a stored one takes that one's position; otherwise
    // the position stays 0.
    for (qsizetype i = 0; i < stored.size() && position == 0; ++i) {
        if (stored[i].name == fromFile->name)
            position = int(first + i);
    }
    // The background is not checked here; drawCard refuses a null one.
    const Picture background = imaging::loadPicture(fromFile->背景图片);
    return remember(key, {std::move(*fromFile), background, position});
}

std::optional<模版信息> CardWorkshop::templateNamed(const QString &name, QString *reason) const
{
    const std::optional<ChosenTemplate> chosen = chooseTemplate(name, reason);
    return chosen ? std::optional(chosen->模版) : std::nullopt;
}

Picture CardWorkshop::builtinAvatar(QSize size, imaging::Sizing sizing) const
{
    // The cached pictures serve only an exact match of size and sizing; any other request decodes
    // the built-in avatar again.
    if (sizing == imaging::Sizing::Stretch && size == m_builtinBox)
        return m_builtinAvatar;
    if (sizing == imaging::Sizing::Cover && size == croppedAvatarCover(m_builtinBox))
        return m_builtinCover;
    return imaging::loadPicture(builtinAvatarBytes(), size, sizing);
}

QImage CardWorkshop::drawCard(const CardOrder &order, QString *reason) const
{
    QString refused;
    const std::optional<ChosenTemplate> chosen = chooseTemplate(order.templateName, &refused);
    if (!chosen) {
        if (reason)
            *reason = refused;
        return {};
    }
    return drawCard(order, *chosen, nullptr, reason);
}

QImage CardWorkshop::drawCard(const CardOrder &order, const ChosenTemplate &chosen,
    QSize *avatarPicture, QString *reason) const
{
    const auto fail = [&](const QString &why) {
        if (reason)
            *reason = why;
        return QImage();
    };
    const 模版信息 &模版 = chosen.模版;
    // A null background is refused before any avatar is decoded.
    if (chosen.background.isNull())
        return fail(QStringLiteral("模版的背景图片无法读取"));

    CardContent content;
    content.lines = order.lines;
    content.shrinkToFit = order.shrinkToFit;
    // Framing is applied first because its fit decides the size and the sizing the avatar is
    // decoded at.
    if (const QString framing = applyFraming(order.framing, content); !framing.isEmpty())
        return fail(framing);
    // Decoded as the window decodes it: stretched to the box, or in its own shape covering the
    // box at the largest zoom when it is cropped. A template without an avatar box draws none.
    const QSize box = avatarBoxOf(模版).size();
    const bool cropped = content.framing.fit == AvatarFit::Crop;
    const QSize size = cropped ? croppedAvatarCover(box) : box;
    const imaging::Sizing sizing = cropped ? imaging::Sizing::Cover : imaging::Sizing::Stretch;
    // Without an avatar path the built-in avatar is used; an empty box gets no avatar at all.
    if (!box.isEmpty() && order.avatarPath.isEmpty())
        content.avatar = builtinAvatar(size, sizing);
    if (!box.isEmpty() && !order.avatarPath.isEmpty()) {
        const imaging::PictureFile file = imaging::readPictureFile(order.avatarPath, size, sizing);
        // A null picture or any reported problem fails the card with the avatar's path.
        if (file.picture.isNull() || file.problem != imaging::PictureProblem::None)
            return fail(withPath(pictureProblemText(file.problem), order.avatarPath));
        content.avatar = file.picture;
    }
    // The decoded avatar's size is reported back for the GIF's frames.
    if (avatarPicture)
        *avatarPicture = QSize(content.avatar.width(), content.avatar.height());
    QImage card = renderCard(模版, chosen.background, content, m_font);
    if (card.isNull())
        return fail(QStringLiteral("名片图片没有生成"));
    // Checked after rendering against the card's width; with shrinking on, only a line that is
    // still past the edge at its smallest size is reported.
    const QList<int> past
        = linesPastCard(模版, content.lines, m_font, card.width(), order.shrinkToFit);
    if (!past.isEmpty())
        return fail((order.shrinkToFit
                ? QStringLiteral("%1太长，缩到最小仍超出名片的右边")
                : QStringLiteral("%1太长，超出了名片的右边（可用 --shrink 缩小过长的行）"))
                        .arg(QString::fromUtf8(LineNames[past.front()])));
    return card;
}

QByteArray CardWorkshop::encode(const CardOrder &order, const ChosenTemplate &chosen,
    const QImage &card, QSize avatarPicture) const
{
    const 模版信息 &模版 = chosen.模版;
    // The card carries its lines, template and shrinking, as the window's cards do, so that the
    // window can open it again: a member's template by its own name.
    CardRecipe recipe {order.lines, 模版.name.isEmpty() ? chooserName(chosen.position) : 模版.name,
        chosen.position > 0 ? chosen.position : int(m_templates.size()) + 1};
    // Opened again, its long lines shrink as they do here.
    recipe.shrinkToFit = order.shrinkToFit;
    // Every format but GIF is encoded once from the finished card, with its recipe.
    if (order.format != CardFormat::Gif)
        return encodeCard(card, order.format, recipe);
    AnimatedCardSource source;
    source.card = card;
    source.avatarBox = avatarBoxOf(模版);
    // A template without an avatar box gets no avatar frames, only the card.
    if (!source.avatarBox.isEmpty()) {
        // The same card with a clear avatar box, under each of the avatar's frames.
        CardContent content;
        content.lines = order.lines;
        content.shrinkToFit = order.shrinkToFit;
        // A transparent avatar the size of the box renders the card with the box left clear, ready
        // for each frame to be laid under it.
        QImage clear(source.avatarBox.size(), QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        content.avatar = Picture(clear);
        source.withoutAvatar = renderCard(模版, chosen.background, content, m_font);
        source.avatarPath = order.avatarPath;
        // drawCard has already accepted this framing, so its result is not looked at here.
        applyFraming(order.framing, content);
        source.framing = content.framing;
        source.avatarPictureSize = avatarPicture;
    }
    return encodeAnimatedCard(animatedCardFrames(source), source.avatarBox, recipe);
}

QByteArray CardWorkshop::cardFile(const CardOrder &order, CardFailure *failure) const
{
    const auto fail = [&](const QString &reason) {
        if (failure)
            *failure = reason;
        return QByteArray();
    };
    // Checked before any drawing: the output must not be a kept file or the avatar itself, and
    // without replace it must not exist. The symlink test also catches a dangling link, which
    // exists() reports as absent.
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
    // The template is chosen once and the same choice is given to both drawing and encoding.
    const std::optional<ChosenTemplate> chosen = chooseTemplate(order.templateName, &reason);
    if (!chosen)
        return fail(reason);
    QSize avatarPicture;
    const QImage card = drawCard(order, *chosen, &avatarPicture, &reason);
    if (card.isNull())
        return fail(reason);
    const QByteArray bytes = encode(order, *chosen, card, avatarPicture);
    if (bytes.isEmpty())
        return fail(QStringLiteral("名片图片没有生成"));
    return bytes;
}

// Returns an empty failure only when the card was built and saved.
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
    // SavedUnconfirmed still returns a message even though the file is in place; only Failed goes
    // on to the checks below.
    switch (saved.outcome) {
    case sys::SaveOutcome::Saved:
        return {};
    case sys::SaveOutcome::SavedUnconfirmed:
        return withPath(QStringLiteral("名片已写入，但未能确认已写入磁盘：%1").arg(saved.reason),
            order.outputPath);
    case sys::SaveOutcome::Failed:
        break;
    }
    // A file can appear between cardFile's check and the save, so saveNewFile's Exists gets the
    // same message as that check.
    if (saved.problem == sys::SaveProblem::Exists)
        return withPath(QStringLiteral("文件已存在（要覆盖请用 --force）"), order.outputPath);
    return withPath(
        saved.reason.isEmpty() ? QStringLiteral("写入失败") : saved.reason, order.outputPath);
}

} // namespace cli
