/*
 * Turns a CardOrder into a card and its file. cardOf builds the card::Card from the order's lines,
 * avatar, framing and template. drawCard and cardFile then have the workshop's single CardMaker
 * draw it. cardFile first refuses paths the card must not go to, and it checks the strict rules
 * and encodes only after drawing. makeCard hands cardFile's bytes to saveCard and copies the
 * drawing's notes into the outcome that saveCard builds, because saveCard starts from an empty
 * one.
 */
#include "cardorder.h"

#include "framingoption.h"

#include <QFileInfo>

using card::AvatarFraming;
using card::Card;
using card::CardMaker;
using card::CardProblem;
using card::CardRefusal;
using card::ChosenTemplate;
using card::DrawnCard;
using card::loadBuiltinTemplates;
using card::模版表;

namespace cli {

// framed is changed only when framingNamed returns a framing. Otherwise it keeps what the caller
// gave, and the returned fault holds whatever framingNamed put in it.
FramingFault applyFraming(const QString &framing, AvatarFraming &framed)
{
    FramingFault fault;
    if (const std::optional<AvatarFraming> read = framingNamed(framing, &fault))
        framed = *read;
    return fault;
}

// The built-in templates are loaded into 模版表 only while it is empty, so constructing a second
// workshop does not load them again.
CardWorkshop::CardWorkshop()
    : m_maker(CardMaker::MemberTemplates::ReadWhenNamed)
{
    if (模版表.empty())
        loadBuiltinTemplates();
}

std::optional<ChosenTemplate> CardWorkshop::templateNamed(
    const QString &name, CardRefusal *refusal, bool allowFile) const
{
    return m_maker.templateNamed(name, refusal, allowFile);
}

// Checks the framing before the template, so an order wrong in both reports Framing. On failure it
// sets outcome->problem itself: Framing with the fault, or Card with the refusal that
// templateNamed filled in.
std::optional<Card> CardWorkshop::cardOf(const CardOrder &order, OrderOutcome *outcome) const
{
    Card card;
    card.lines = order.lines;
    card.shrinkToFit = order.shrinkToFit;
    card.avatarPath = order.avatarPath;
    if (const FramingFault fault = applyFraming(order.framing, card.framing)) {
        outcome->problem = OrderProblem::Framing;
        outcome->framing = fault;
        return std::nullopt;
    }
    std::optional<ChosenTemplate> chosen
        = m_maker.templateNamed(order.templateName, &outcome->refusal);
    if (!chosen) {
        outcome->problem = OrderProblem::Card;
        return std::nullopt;
    }
    card.chosen = std::move(*chosen);
    return card;
}

// The outcome is thrown away, so a wrong order and a card the maker refuses both come back as the
// same null QImage.
QImage CardWorkshop::drawCard(const CardOrder &order) const
{
    OrderOutcome outcome;
    const std::optional<Card> card = cardOf(order, &outcome);
    if (!card)
        return {};
    const std::optional<DrawnCard> drawn = m_maker.draw(*card, &outcome.refusal);
    return drawn ? drawn->picture : QImage();
}

// The path checks run before cardOf and drawing, so a refused path costs no drawing. Later
// failures go through fail, which sets the problem and returns the empty array the caller tests
// for.
QByteArray CardWorkshop::cardFile(const CardOrder &order, OrderOutcome *outcome) const
{
    // Set first so that every failure below, and its message, can name the file and tell whether
    // lines were shrunk.
    outcome->path = order.outputPath;
    outcome->shrinkToFit = order.shrinkToFit;
    const auto fail = [&](OrderProblem problem) {
        outcome->problem = problem;
        return QByteArray();
    };
    for (const QString &kept : order.keep) {
        if (sys::sameFile(order.outputPath, kept))
            return fail(OrderProblem::WriteOverKept);
    }
    if (!order.avatarPath.isEmpty() && sys::sameFile(order.outputPath, order.avatarPath))
        return fail(OrderProblem::WriteOverAvatar);
    // QFileInfo::exists follows a link, so a link whose target is missing reads as absent;
    // isSymLink makes such a link count as an existing file too.
    if (!order.replace
        && (QFileInfo::exists(order.outputPath) || QFileInfo(order.outputPath).isSymLink()))
        return fail(OrderProblem::FileExists);

    // cardOf has already set the problem (Framing or Card), so this returns plainly instead of
    // through fail.
    const std::optional<Card> card = cardOf(order, outcome);
    if (!card)
        return {};
    const std::optional<DrawnCard> drawn = m_maker.draw(*card, &outcome->refusal);
    if (!drawn)
        return fail(OrderProblem::Card);
    // Copied before the strict checks, so a LinesCut or UndrawnCharacters message can list the
    // lines, and a card that is made carries them as notes. Cut lines are tested first, so a card
    // with both problems reports LinesCut.
    outcome->cutLines = drawn->cutLines;
    outcome->undrawnLines = drawn->undrawnLines;
    if (order.strict && !drawn->cutLines.isEmpty())
        return fail(OrderProblem::LinesCut);
    if (order.strict && !drawn->undrawnLines.isEmpty())
        return fail(OrderProblem::UndrawnCharacters);
    const QByteArray bytes = m_maker.encode(
        *card, drawn->picture, drawn->avatarPicture, order.format, order.pngEffort);
    // An empty encoding is reported as a Card problem, with a NotDrawn refusal whose other fields
    // are left empty.
    if (bytes.isEmpty()) {
        outcome->refusal = {CardProblem::NotDrawn, {}, {}, {}, {}};
        return fail(OrderProblem::Card);
    }
    return bytes;
}

OrderOutcome CardWorkshop::makeCard(const CardOrder &order) const
{
    OrderOutcome outcome;
    const QByteArray bytes = cardFile(order, &outcome);
    if (bytes.isEmpty())
        return outcome;
    // saveCard starts from a fresh outcome, so the drawing's notes and the shrink flag are carried
    // over by hand.
    OrderOutcome saved = saveCard(order, bytes);
    saved.cutLines = outcome.cutLines;
    saved.undrawnLines = outcome.undrawnLines;
    saved.shrinkToFit = outcome.shrinkToFit;
    return saved;
}

OrderOutcome saveCard(const CardOrder &order, const QByteArray &bytes)
{
    OrderOutcome outcome;
    outcome.path = order.outputPath;
    // Saved whole or not at all: a card killed in mid-write leaves no part of a file.
    const sys::SaveResult saved = order.replace ? sys::saveFile(order.outputPath, bytes)
                                                : sys::saveNewFile(order.outputPath, bytes);
    // SavedUnconfirmed sets a problem, but OrderOutcome::failed does not count it, so the card
    // still counts as made.
    switch (saved.outcome) {
    case sys::SaveOutcome::Saved:
        return outcome;
    case sys::SaveOutcome::SavedUnconfirmed:
        outcome.problem = OrderProblem::WrittenUnconfirmed;
        outcome.detail = saved.reason;
        return outcome;
    case sys::SaveOutcome::Failed:
        break;
    }
    // A new file refused where a file now is: one came meanwhile.
    if (!order.replace
        && (QFileInfo::exists(order.outputPath) || QFileInfo(order.outputPath).isSymLink())) {
        outcome.problem = OrderProblem::FileExists;
        return outcome;
    }
    outcome.problem = OrderProblem::NotWritten;
    outcome.detail = saved.reason;
    return outcome;
}

} // namespace cli
