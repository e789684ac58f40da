#pragma once

#include "cardrenderer.h"

#include <QFont>
#include <QList>
#include <QString>
#include <utility>

namespace card {

// Characters that come out as empty boxes on the card. The card's font is a Song face with
// common Chinese only; Qt draws what it lacks from another installed font that has it (emoji,
// rare characters), through fontconfig's fallback list. Only a character that no installed font
// has is drawn as an empty box, and that is what these find.

// The characters of the text that neither the font nor any font it falls back on can draw: each
// once, in the order of its first appearance, at most MaxUndrawnReported of them. Characters that
// draw nothing by design (control and format characters, variation selectors) never count.
QList<char32_t> charactersNoFontDraws(const QString &text, const QFont &font);

inline constexpr qsizetype MaxUndrawnReported = 8;

// The index of each written line that has characters no font draws, with those characters. Only
// the text typed counts: the captions are always drawn.
QList<std::pair<int, QList<char32_t>>> linesWithUndrawnCharacters(
    const CardLines &lines, const QFont &font);

} // namespace card
