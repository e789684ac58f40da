#pragma once

#include "cardformats.h"
#include "cardrenderer.h"
#include "picture.h"
#include "templates.h"

#include <QFont>
#include <QString>
#include <optional>
#include <vector>

namespace cli {

// What one card is made of, as the command line or a row of a member list gives it.
struct CardOrder
{
    CardLines lines;
    // A position (1 ..), a chooser name ("名片模版2") or a template file; empty: the first.
    QString templateName;
    // The avatar's file; empty: the built-in avatar.
    QString avatarPath;
    // How the avatar fills its box; empty: stretched, as the window draws it.
    QString framing;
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
// templates' backgrounds, the built-in avatar stretched to their boxes and the card's font.
// makeCard may then run on many threads at once.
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
    Picture backgroundOf(const 模版信息 &模版) const;
    Picture builtinAvatar(QSize box) const;
    QByteArray encode(const CardOrder &order, const 模版信息 &模版, const QImage &card,
        const QImage &withoutAvatar) const;

    QFont m_font;
    std::vector<模版信息> m_templates;
    std::vector<Picture> m_backgrounds;
    QSize m_builtinBox;
    Picture m_builtinAvatar;
};

// Writes a card's bytes at its path, complete or not at all, replacing a file there only when
// the order says so.
CardFailure saveCard(const CardOrder &order, const QByteArray &bytes);

// The extension a format's file is given: png, bmp, jpg, gif.
QString extensionOf(CardFormat format);
// The format a name (png, bmp, jpg, jpeg, gif) or a file's extension names.
std::optional<CardFormat> formatNamed(const QString &name);

// Framing the avatar: not drawn yet. Takes the --framing value; returns an empty reason when the
// avatar is drawn as it is (stretched) and the value is empty, else why it cannot be used.
// Framing plugs in here once CardContent carries it.
QString applyFraming(const QString &framing, CardContent &content);

// A template from a file: not read yet. The template files plug in here, once a template carries
// its own card size and text style; until then it says why the file cannot be used.
std::optional<模版信息> templateFromFile(const QString &path, QString *reason);

} // namespace cli
