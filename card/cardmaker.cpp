/*
 * Turns a Card (a chosen template, its text lines, an avatar path and framing) into a drawn image
 * and then into file bytes, finding templates by position, name or file along the way. Two locks
 * guard shared state: catalogueLock guards the global 模版表, which a batch reads from many threads,
 * and m_lock guards the maker's caches of template files, decoded backgrounds and avatars. The
 * member's templates join 模版表 lazily, at most once per maker, and only when a name is not found
 * among the built-in ones. A caller usually takes a template, calls draw, then encode with the
 * drawn image and its avatar size.
 */
#include "cardmaker.h"

#include "cardexport.h"
#include "defaultfont.h"
#include "glyphcoverage.h"
#include "templatebackground.h"
#include "templatefile.h"
#include "templatestore.h"

#include <QFileInfo>

namespace card {

namespace {

// Backgrounds kept decoded: the built-in four and a few of the member's.
constexpr std::size_t KeptBackgrounds = 16;
// Template files read by path are kept up to this count; past it, a file that is not yet kept is
// read and checked again on every use, since nothing is ever evicted.
constexpr std::size_t KeptTemplateFiles = 32;

// Accepts 1 to 9 ASCII digits: "12" passes, while "" and "1234567890" do not. templateNamed treats
// such a key as a position, never as a file.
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

qint64 bytesOf(const Picture &picture)
{
    return picture.image().sizeInBytes();
}

// 模版表 is read by many threads of a batch while the member's templates may be joining it.
std::mutex catalogueLock;

} // namespace

// The result also keys every avatar cache, so changing the fit from Crop to Stretch decodes the
// file again. Crop decodes to croppedAvatarCover(box) with Cover sizing, while any other fit
// stretches to the box exactly.
AvatarDecoding avatarDecodingFor(QSize box, const AvatarFraming &framing)
{
    if (framing.fit == AvatarFit::Crop)
        return {croppedAvatarCover(box), imaging::Sizing::Cover};
    return {box, imaging::Sizing::Stretch};
}

CardMaker::CardMaker(MemberTemplates members)
    : m_members(members)
    , m_font(defaultFont())
{ }

// The folder is read before catalogueLock is taken, so other threads keep using the table
// meanwhile. Built-in templates are loaded first when the table is empty, so the member's
// templates always sit after BuiltinTemplateCount.
void CardMaker::readMemberTemplates() const
{
    if (m_members != MemberTemplates::ReadWhenNamed)
        return;
    std::call_once(m_membersRead, [] {
        QList<模版信息> stored = readStoredTemplates();
        std::lock_guard guard(catalogueLock);
        if (模版表.empty())
            loadBuiltinTemplates();
        for (模版信息 &模版 : stored)
            模版表.push_back(std::move(模版));
    });
}

// Positions count from 1. The template is taken out of the table under the lock, so a concurrent
// append cannot disturb it.
std::optional<ChosenTemplate> CardMaker::templateAtPosition(int position) const
{
    std::lock_guard guard(catalogueLock);
    std::optional<模版信息> 模版 = templateAt(position);
    if (!模版)
        return std::nullopt;
    return ChosenTemplate {std::move(*模版), position};
}

// An empty name means position 1. A key matches by its position ("3"), its title or its stored
// name in any case. Built-in templates are tried first, so the member's folder is read only when
// none of them match.
std::optional<ChosenTemplate> CardMaker::templateNamed(
    const QString &name, CardRefusal *refusal, bool allowFile) const
{
    const QString key = name.trimmed();
    if (key.isEmpty())
        return templateAtPosition(1);
    const auto positionOf = [&](bool members) -> int {
        std::lock_guard guard(catalogueLock);
        const qsizetype count = members ? qsizetype(模版表.size())
                                        : qMin(qsizetype(模版表.size()), BuiltinTemplateCount);
        for (qsizetype i = 1; i <= count; ++i) {
            if (key == QString::number(i) || key == templateTitle(i)
                || (!模版表[size_t(i - 1)].name.isEmpty()
                    && key.compare(模版表[size_t(i - 1)].name, Qt::CaseInsensitive) == 0))
                return int(i);
        }
        return 0;
    };
    // The built-in templates are known without reading the member's folder.
    int position = positionOf(false);
    if (position == 0) {
        readMemberTemplates();
        position = positionOf(true);
    }
    if (position > 0)
        return templateAtPosition(position);

    // Anything else that names no file is a template that is not there.
    const bool namesFile = QFileInfo::exists(key) || QFileInfo(key).isSymLink()
        || key.contains(QLatin1Char('/'))
        || key.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
    // A digits-only key is refused even when a file of that name exists, because it can only be a
    // position that matched nothing. The refusal lists the member templates' names, so the user
    // sees what could have been meant.
    if (!allowFile || allDigits(key) || !namesFile) {
        if (refusal) {
            *refusal = {CardProblem::UnknownTemplate, key, {}, {}, {}};
            std::lock_guard guard(catalogueLock);
            for (std::size_t i = std::size_t(BuiltinTemplateCount); i < 模版表.size(); ++i)
                refusal->known << 模版表[i].name;
        }
        return std::nullopt;
    }
    return templateFromFile(key, refusal);
}

// The cache is searched under m_lock, and that lock is released before the slow checks and the
// read. The file is checked for existence, then for being a regular file, then for size, before
// any bytes are read.
std::optional<ChosenTemplate> CardMaker::templateFromFile(
    const QString &path, CardRefusal *refusal) const
{
    {
        std::lock_guard guard(m_lock);
        for (const auto &[known, chosen] : m_templateFiles) {
            if (known == path)
                return chosen;
        }
    }
    // Returns std::nullopt, which converts to the empty ChosenTemplate result, after recording the
    // problem and the path.
    const auto fail = [&](CardProblem problem, TemplateProblem why = TemplateProblem::None) {
        if (refusal)
            *refusal = {problem, path, why, {}, {}};
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(CardProblem::TemplateMissing);
    if (!info.isFile())
        return fail(CardProblem::TemplateNotRegular);
    if (info.size() > TemplateFileLimit)
        return fail(CardProblem::TemplateTooLarge);
    // The limit is passed again here, so that the read itself stays bounded whatever the earlier
    // size check saw.
    const std::optional<sys::FileContents> contents = sys::readRegularFile(path, TemplateFileLimit);
    if (!contents)
        return fail(CardProblem::TemplateUnreadable);
    TemplateReading reading = readTemplate(contents->bytes);
    if (!reading.value)
        return fail(CardProblem::TemplateInvalid, reading.problem);
    reading.value->filePath = path;

    // An installed template keeps its place in the chooser, for the card's recipe.
    readMemberTemplates();
    // Position 0 marks a file that is not installed; it changes only when a member template with
    // the same name is found below.
    ChosenTemplate chosen {std::move(*reading.value), 0};
    {
        std::lock_guard guard(catalogueLock);
        for (std::size_t i = std::size_t(BuiltinTemplateCount); i < 模版表.size(); ++i) {
            if (模版表[i].name == chosen.模版.name) {
                chosen.position = int(i + 1);
                break;
            }
        }
    }
    std::lock_guard guard(m_lock);
    if (m_templateFiles.size() < KeptTemplateFiles)
        m_templateFiles.emplace_back(path, chosen);
    return chosen;
}

// A member template listed from its header alone has no background bytes yet, so its file supplies
// the background instead. Kept backgrounds are compared first by data pointer, which is cheap when
// the bytes are shared, and then by content.
Picture CardMaker::background(const 模版信息 &模版) const
{
    // A member's template is listed from its header alone: its file is read, checked and its
    // background decoded (and kept) when it is first drawn.
    if (模版.背景图片.isEmpty() && !模版.filePath.isEmpty())
        return templateBackground(模版).picture;
    {
        std::lock_guard guard(m_lock);
        for (const auto &[bytes, picture] : m_backgrounds) {
            if (bytes.constData() == 模版.背景图片.constData() || bytes == 模版.背景图片)
                return picture;
        }
    }
    // Decoding happens outside the lock, so other threads are not held up. When the cache already
    // holds KeptBackgrounds entries, the oldest is dropped.
    const Picture picture = imaging::loadPicture(模版.背景图片);
    std::lock_guard guard(m_lock);
    if (m_backgrounds.size() >= KeptBackgrounds)
        m_backgrounds.pop_front();
    m_backgrounds.emplace_back(模版.背景图片, picture);
    return picture;
}

// A hit needs the same path, the same file stamp and the same decoding; a changed file or framing
// misses.
std::optional<Picture> CardMaker::keptAvatar(
    const QString &path, const sys::FileStamp &stamp, const AvatarDecoding &decoding) const
{
    std::lock_guard guard(m_lock);
    for (const KeptAvatar &kept : m_avatars) {
        if (kept.path == path && kept.stamp == stamp && kept.decoding == decoding)
            return kept.picture;
    }
    return std::nullopt;
}

// A picture larger than a quarter of AvatarCacheBytes is never kept, so a single large avatar
// cannot empty the cache. For example, with a budget of 100 MB a 30 MB picture is simply returned
// uncached.
void CardMaker::keepAvatar(KeptAvatar kept) const
{
    const qint64 bytes = bytesOf(kept.picture);
    if (bytes > AvatarCacheBytes / 4)
        return;
    std::lock_guard guard(m_lock);
    for (const KeptAvatar &known : m_avatars) {
        if (known.path == kept.path && known.stamp == kept.stamp && known.decoding == kept.decoding)
            return;
    }
    // The oldest go first, so a list whose rows share a few faces keeps them all.
    while (!m_avatars.empty() && m_avatarBytes + bytes > AvatarCacheBytes) {
        m_avatarBytes -= bytesOf(m_avatars.front().picture);
        m_avatars.pop_front();
    }
    m_avatarBytes += bytes;
    m_avatars.push_back(std::move(kept));
}

// An empty avatar box yields a null Picture without reading anything. Without a path, the built-in
// avatar is decoded once for each distinct decoding and kept with no limit.
Picture CardMaker::avatarPicture(const Card &card, CardRefusal *refusal) const
{
    const QSize box = avatarBoxOf(card.chosen.模版).size();
    if (box.isEmpty())
        return {};
    const AvatarDecoding decoding = avatarDecodingFor(box, card.framing);
    if (card.avatarPath.isEmpty()) {
        std::lock_guard guard(m_lock);
        for (const auto &[known, picture] : m_builtinAvatars) {
            if (known == decoding)
                return picture;
        }
        const Picture picture
            = imaging::loadPicture(builtinAvatarBytes(), decoding.size, decoding.sizing);
        m_builtinAvatars.emplace_back(decoding, picture);
        return picture;
    }
    // Known by its identity, size and modification time: a file that changes is read again.
    if (const std::optional<sys::FileStamp> stamp = sys::stampOf(card.avatarPath)) {
        if (std::optional<Picture> kept = keptAvatar(card.avatarPath, *stamp, decoding))
            return *kept;
    }
    const imaging::PictureFile file
        = imaging::readPictureFile(card.avatarPath, decoding.size, decoding.sizing);
    if (file.picture.isNull() || file.problem != imaging::PictureProblem::None) {
        if (refusal)
            *refusal = {CardProblem::AvatarUnreadable, card.avatarPath, {}, file.problem, {}};
        return {};
    }
    // Only a read that produced a stamp is cached, because lookups need the stamp to tell whether
    // the file changed.
    if (file.stamp)
        keepAvatar({card.avatarPath, *file.stamp, decoding, file.picture});
    return file.picture;
}

QImage CardMaker::render(const Card &card, const Picture &avatar) const
{
    const CardContent content {card.lines, avatar, card.framing, card.shrinkToFit};
    return renderCard(card.chosen.模版, background(card.chosen.模版), content, m_font);
}

// The background is checked first, so an unreadable template is reported before any avatar work is
// done.
std::optional<DrawnCard> CardMaker::draw(const Card &card, CardRefusal *refusal) const
{
    const auto fail = [&](CardProblem problem) {
        if (refusal)
            *refusal = {problem, card.chosen.模版.filePath, {}, {}, {}};
        return std::nullopt;
    };
    if (background(card.chosen.模版).isNull())
        return fail(CardProblem::BackgroundUnreadable);
    DrawnCard drawn;
    const Picture avatar = avatarPicture(card, refusal);
    // avatarPicture has already filled the refusal, so this path returns without overwriting it.
    if (avatar.isNull() && !avatarBoxOf(card.chosen.模版).isEmpty())
        return std::nullopt;
    drawn.avatarPicture = avatar.image().size();
    drawn.picture = render(card, avatar);
    if (drawn.picture.isNull())
        return fail(CardProblem::NotDrawn);
    // The cut lines are measured against the drawn width, using the same shrink setting the render
    // used.
    drawn.cutLines = linesPastCard(
        card.chosen.模版, card.lines, m_font, drawn.picture.width(), card.shrinkToFit);
    drawn.undrawnLines = linesWithUndrawnCharacters(card.lines, m_font);
    return drawn;
}

CardRecipe CardMaker::recipeOf(const Card &card)
{
    CardRecipe recipe;
    recipe.lines = card.lines;
    const int position = card.chosen.position;
    // A template file that is not installed is named by its own name, after the built-in ones.
    recipe.templateName = !card.chosen.模版.name.isEmpty()
        ? card.chosen.模版.name
        : QStringLiteral("名片模版") + QString::number(position);
    // Position 0, a template file that is not installed, is recorded as BuiltinTemplateCount + 1,
    // the first place after the built-in templates.
    recipe.templatePosition = position > 0 ? position : int(BuiltinTemplateCount) + 1;
    recipe.shrinkToFit = card.shrinkToFit;
    return recipe;
}

// With no avatar box, only the still image is filled in. Otherwise the card is rendered again with
// a fully transparent avatar, as a base for drawing each avatar frame under.
AnimatedCardSource CardMaker::animatedSource(
    const Card &card, const QImage &still, QSize avatarPicture) const
{
    AnimatedCardSource source;
    source.card = still;
    source.avatarBox = avatarBoxOf(card.chosen.模版);
    if (source.avatarBox.isEmpty())
        return source;
    // The same card with a clear avatar box, under each of the avatar's frames.
    QImage clear(source.avatarBox.size(), QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    source.withoutAvatar = render(card, Picture(clear));
    source.avatarPath = card.avatarPath;
    source.framing = card.framing;
    source.avatarPictureSize = avatarPicture;
    return source;
}

QByteArray CardMaker::encode(const Card &card, const QImage &still, QSize avatarPicture,
    CardFormat format, imaging::PngEffort pngEffort) const
{
    const CardRecipe recipe = recipeOf(card);
    // GIF alone takes the animated path, which builds its frames from the still image and the
    // avatar size.
    if (format != CardFormat::Gif)
        return encodeStill(still, format, recipe, pngEffort);
    return encodeAnimated(animatedSource(card, still, avatarPicture), recipe);
}

QByteArray CardMaker::encodeStill(
    const QImage &still, CardFormat format, const CardRecipe &recipe, imaging::PngEffort pngEffort)
{
    // GIF yields empty bytes here, since a GIF must go through encodeAnimated.
    return format == CardFormat::Gif ? QByteArray() : encodeCard(still, format, recipe, pngEffort);
}

QByteArray CardMaker::encodeAnimated(const AnimatedCardSource &source, const CardRecipe &recipe)
{
    return encodeAnimatedCard(animatedCardFrames(source), source.avatarBox, recipe);
}

} // namespace card
