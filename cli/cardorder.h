#pragma once

#include "cardformats.h"
#include "cardmaker.h"
#include "framingoption.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace cli {

// What one card is made of, as the command line or a row of a member list gives it.
struct CardOrder
{
    card::CardLines lines;
    // A position in the window's chooser (1 ..), a chooser name ("名片模版2", or a member's
    // template's own name) or a template file; empty: the first.
    QString templateName;
    // The avatar's file; empty: the built-in avatar.
    QString avatarPath;
    // How the avatar fills its box (framingoption.h); empty: stretched, as the window draws it.
    QString framing;
    // A line that runs past the card is drawn smaller, down to the smallest size, before it is
    // cut.
    bool shrinkToFit = false;
    // A line cut at the card's edge, or a character no font draws, refuses the card instead of
    // being told.
    bool strict = false;
    card::CardFormat format = card::CardFormat::Png;
    // One card is compressed as the window saves it; a batch's many as fast as they can be.
    imaging::PngEffort pngEffort = imaging::PngEffort::Fast;
    QString outputPath;
    // An existing file at outputPath is replaced only when this is set.
    bool replace = false;
    // Files the card must never be written over (the member list itself).
    QStringList keep;
};

// What became of an order; the texts are in messages.h.
enum class OrderProblem {
    None,
    // The template or the avatar: see the card maker's refusal.
    Card,
    // The framing's value is wrong: detail says why.
    Framing,
    WriteOverKept,
    WriteOverAvatar,
    FileExists,
    // With --strict: a line would be cut, or a character drawn as an empty box.
    LinesCut,
    UndrawnCharacters,
    // Nothing was written: detail is the system's reason.
    NotWritten,
    // Written, but not known to be on the disk: detail is the system's reason.
    WrittenUnconfirmed,
};

struct OrderOutcome
{
    OrderProblem problem = OrderProblem::None;
    card::CardRefusal refusal;
    // For Framing: what is wrong with the value.
    FramingFault framing;
    QString detail;
    // The card's file the outcome is about.
    QString path;
    // Told beside a card that is made: the lines cut at the card's edge and the lines with
    // characters no font draws.
    QList<int> cutLines;
    QList<std::pair<int, QList<char32_t>>> undrawnLines;
    bool shrinkToFit = false;

    bool failed() const
    {
        return problem != OrderProblem::None && problem != OrderProblem::WrittenUnconfirmed;
    }
};

// What every card shares: the one card maker (its templates from 模版表, the member's read when
// a card first names one that is not built in; backgrounds and avatars decoded once and kept).
// makeCard may run on many threads at once.
class CardWorkshop
{
public:
    CardWorkshop();

    // The template the name picks, or why there is none; a file only when allowFile.
    std::optional<card::ChosenTemplate> templateNamed(
        const QString &name, card::CardRefusal *refusal, bool allowFile = true) const;

    // Makes the card and writes it, complete or not at all.
    OrderOutcome makeCard(const CardOrder &order) const;

    // The card's file bytes, for the caller to write; empty, with the outcome's problem, when
    // the card cannot be made or must not be written at its path. The outcome carries the
    // notes either way.
    QByteArray cardFile(const CardOrder &order, OrderOutcome *outcome) const;

    // The card's picture alone (no file); null when it cannot be made.
    QImage drawCard(const CardOrder &order) const;

    const card::CardMaker &maker() const { return m_maker; }

private:
    std::optional<card::Card> cardOf(const CardOrder &order, OrderOutcome *outcome) const;

    card::CardMaker m_maker;
};

// Writes a card's bytes at its path, complete or not at all, replacing a file there only when
// the order says so.
OrderOutcome saveCard(const CardOrder &order, const QByteArray &bytes);

// Sets the framing from a --framing value; no fault when it could, else why the value cannot be
// used.
FramingFault applyFraming(const QString &framing, card::AvatarFraming &framed);

} // namespace cli
