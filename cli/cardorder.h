#pragma once

#include "cardformats.h"
#include "cardrenderer.h"
#include "picture.h"
#include "templates.h"

#include <QFont>
#include <QList>
#include <QString>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace cli {

// What one card is made of, as the command line or a row of a member list gives it.
struct CardOrder
{
    CardLines lines;
    // A position in the window's chooser (1 ..), a chooser name ("名片模版2", or a member's
    // template's own name) or a template file; empty: the first.
    QString templateName;
    // The avatar's file; empty: the built-in avatar.
    QString avatarPath;
    // How the avatar fills its box; empty: stretched, as the window draws it.
    QString framing;
    // A line that runs past the card is drawn smaller, down to the smallest size, before it
    // fails.
    bool shrinkToFit = false;
    CardFormat format = CardFormat::Png;
    QString outputPath;
    // An existing file at outputPath is replaced only when this is set.
    bool replace = false;
    // Files the card must never be written over (the member list itself).
    QStringList keep;
};

// Why a card was not made, in Chinese; empty when it is on disk.
using CardFailure = QString;

// What every card shares, made once on the calling thread and then only read: the built-in
// templates' backgrounds, the built-in avatar stretched to their boxes and the card's font. The
// member's templates are read when a card first names one that is not built in, and templates
// read from files are kept, behind a lock. makeCard may then run on many threads at once.
class CardWorkshop
{
public:
    CardWorkshop();

    // The template the name picks, or why there is none.
    std::optional<模版信息> templateNamed(const QString &name, QString *reason) const;

    // Makes the card and writes it, complete or not at all.
    CardFailure makeCard(const CardOrder &order) const;

    // The card's file bytes, for the caller to write; empty, with the reason, when the card
    // cannot be made or must not be written at its path.
    QByteArray cardFile(const CardOrder &order, CardFailure *failure) const;

    // The card's picture alone (no file); null with a reason when it cannot be made.
    QImage drawCard(const CardOrder &order, QString *reason) const;

    const QFont &font() const { return m_font; }

private:
    struct ChosenTemplate
    {
        模版信息 模版;
        Picture background;
        // Its one-based place in the window's chooser; 0 for a file that is not installed.
        int position = 0;
    };
    std::optional<ChosenTemplate> chooseTemplate(const QString &name, QString *reason) const;
    const QList<模版信息> &storedTemplates() const;
    std::optional<ChosenTemplate> remembered(const QString &key) const;
    ChosenTemplate remember(const QString &key, ChosenTemplate chosen) const;
    QImage drawCard(const CardOrder &order, const ChosenTemplate &chosen, QSize *avatarPicture,
        QString *reason) const;
    Picture builtinAvatar(QSize size, imaging::Sizing sizing) const;
    QByteArray encode(const CardOrder &order, const ChosenTemplate &chosen, const QImage &card,
        QSize avatarPicture) const;

    QFont m_font;
    std::vector<模版信息> m_templates;
    std::vector<Picture> m_backgrounds;
    QSize m_builtinBox;
    Picture m_builtinAvatar;
    Picture m_builtinCover;

    mutable std::once_flag m_storeRead;
    mutable QList<模版信息> m_stored;
    mutable std::mutex m_lock;
    mutable std::vector<std::pair<QString, ChosenTemplate>> m_chosen;
};

// Writes a card's bytes at its path, complete or not at all, replacing a file there only when
// the order says so.
CardFailure saveCard(const CardOrder &order, const QByteArray &bytes);

// The extension a format's file is given: png, bmp, jpg, gif.
QString extensionOf(CardFormat format);
// The format a name (png, bmp, jpg, jpeg, gif) or a file's extension names.
std::optional<CardFormat> formatNamed(const QString &name);

// Sets the content's framing from a --framing value (framingoption.h); empty when it could,
// else why the value cannot be used, in Chinese.
QString applyFraming(const QString &framing, CardContent &content);

// A member's template from its file, read within the template files' bounds and checked whole;
// nothing, with the reason in Chinese, when the file is no template this program can use.
std::optional<模版信息> templateFromFile(const QString &path, QString *reason);

} // namespace cli
