#pragma once

#include "animatedcard.h"
#include "avatarframing.h"
#include "cardformats.h"
#include "cardmetadata.h"
#include "cardrenderer.h"
#include "files.h"
#include "picture.h"
#include "stillwriters.h"
#include "templateproblem.h"
#include "templates.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace card {

// The one card maker: the window, a card opened again and the command line all make their
// cards through it, so a card made from the same lines, template, avatar, framing and shrinking
// is the same picture and the same file bytes wherever it was made.

// A template as a card uses it: the template and its one-based place in the chooser, 模版表;
// 0 for a template file that is not installed.
struct ChosenTemplate
{
    模版信息 模版;
    int position = 0;
};

// What an avatar's picture is decoded to for a box: the box itself when it is stretched, its
// own shape covering the box at the largest zoom when it is cropped. The one rule for every
// avatar on a card.
struct AvatarDecoding
{
    QSize size;
    imaging::Sizing sizing = imaging::Sizing::Stretch;
    bool operator==(const AvatarDecoding &) const = default;
};
AvatarDecoding avatarDecodingFor(QSize box, const AvatarFraming &framing);

// The card as a value: what it is made of.
struct Card
{
    CardLines lines;
    ChosenTemplate chosen;
    AvatarFraming framing;
    // A line that runs past the card is drawn smaller, down to the smallest size, before it is
    // cut.
    bool shrinkToFit = false;
    // The avatar's file; empty: the built-in avatar.
    QString avatarPath;
};

// Why a card or its template could not be had. The Chinese texts are in card/messages.h.
enum class CardProblem {
    None,
    // The name is no position, chooser name or template of the member's, and no file.
    UnknownTemplate,
    TemplateMissing,
    TemplateNotRegular,
    TemplateTooLarge,
    TemplateUnreadable,
    // The file is read but holds no template this program can use: template says why.
    TemplateInvalid,
    BackgroundUnreadable,
    // The avatar's file draws no picture: picture says why.
    AvatarUnreadable,
    NotDrawn,
};

struct CardRefusal
{
    CardProblem problem = CardProblem::None;
    // The template's name or the file concerned.
    QString subject;
    // For TemplateInvalid, the template reader's reason.
    TemplateProblem templateProblem = TemplateProblem::None;
    imaging::PictureProblem picture = imaging::PictureProblem::None;
    // For UnknownTemplate: the names of the member's templates, to tell which there are.
    QStringList known;

    explicit operator bool() const { return problem != CardProblem::None; }
};

// A still card as it was drawn, with what a member should hear about it.
struct DrawnCard
{
    QImage picture;
    // The size of the avatar's picture on the card (the GIF frames it the same way).
    QSize avatarPicture;
    // The written lines that run past the card and are cut there (with shrinking, even at the
    // smallest size).
    QList<int> cutLines;
    // The written lines with characters no installed font draws, each with those characters.
    QList<std::pair<int, QList<char32_t>>> undrawnLines;
};

class CardMaker
{
public:
    // How the member's templates join 模版表: already there (the window builds them with
    // 初始化模版), or read the first time a name is not one of the built-in templates.
    enum class MemberTemplates { InCatalogue, ReadWhenNamed };

    explicit CardMaker(MemberTemplates members = MemberTemplates::InCatalogue);
    CardMaker(const CardMaker &) = delete;
    CardMaker &operator=(const CardMaker &) = delete;

    void setFont(const QFont &font) { m_font = font; }
    const QFont &font() const { return m_font; }

    // The template at a one-based place in 模版表; nothing outside it.
    std::optional<ChosenTemplate> templateAtPosition(int position) const;
    // The template a name picks: a place in the chooser, a chooser name ("名片模版2"), a
    // member's template's name, or (when allowFile) a template file read as hostile input.
    std::optional<ChosenTemplate> templateNamed(
        const QString &name, CardRefusal *refusal, bool allowFile = true) const;
    // A member's template from its file, read within the template files' bounds and checked
    // whole, with its place in the chooser when it is installed.
    std::optional<ChosenTemplate> templateFromFile(const QString &path, CardRefusal *refusal) const;

    // The template's background, decoded once and kept.
    Picture background(const 模版信息 &模版) const;
    // The avatar picture for the card, decoded by the one rule: the card's file, or the
    // built-in avatar; pictures decoded from files are kept (bounded) for the cards after.
    Picture avatarPicture(const Card &card, CardRefusal *refusal) const;

    // The card drawn with the avatar picture given (already decoded by the one rule, or a
    // frame stretched to the box); a template without an avatar box draws none.
    QImage render(const Card &card, const Picture &avatar) const;
    // The whole still card: the avatar decoded, drawn, and what was cut or not drawn found out.
    std::optional<DrawnCard> draw(const Card &card, CardRefusal *refusal) const;

    // What the card's file carries of it.
    static CardRecipe recipeOf(const Card &card);
    // The GIF's source: the still card and the card without its avatar under each frame.
    AnimatedCardSource animatedSource(
        const Card &card, const QImage &still, QSize avatarPicture) const;
    // The card's file in a format, from its still picture as drawn; empty when it cannot be
    // encoded.
    QByteArray encode(const Card &card, const QImage &still, QSize avatarPicture, CardFormat format,
        imaging::PngEffort pngEffort = imaging::PngEffort::Fast) const;
    // The encoders behind it, each with the card's recipe: a still format from the picture,
    // and the GIF from its source (which reads the avatar's frames: off the window's thread).
    static QByteArray encodeStill(const QImage &still, CardFormat format, const CardRecipe &recipe,
        imaging::PngEffort pngEffort = imaging::PngEffort::Fast);
    static QByteArray encodeAnimated(const AnimatedCardSource &source, const CardRecipe &recipe);

    // Pictures decoded from avatar files kept at most, in bytes.
    static constexpr qint64 AvatarCacheBytes = qint64(64) << 20;

private:
    struct KeptAvatar
    {
        QString path;
        sys::FileStamp stamp;
        AvatarDecoding decoding;
        Picture picture;
    };
    void readMemberTemplates() const;
    std::optional<Picture> keptAvatar(
        const QString &path, const sys::FileStamp &stamp, const AvatarDecoding &decoding) const;
    void keepAvatar(KeptAvatar kept) const;

    MemberTemplates m_members;
    QFont m_font;
    mutable std::once_flag m_membersRead;
    mutable std::mutex m_lock;
    mutable std::deque<std::pair<QByteArray, Picture>> m_backgrounds;
    mutable std::deque<std::pair<AvatarDecoding, Picture>> m_builtinAvatars;
    mutable std::deque<KeptAvatar> m_avatars;
    mutable qint64 m_avatarBytes = 0;
    mutable std::deque<std::pair<QString, ChosenTemplate>> m_templateFiles;
};

} // namespace card
