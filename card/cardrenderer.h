#pragma once

#include "avatarframing.h"
#include "picture.h"
#include "templates.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <array>
#include <utility>

namespace card {

// The card as a value: what it is made of, drawn into a picture with no window at all. The
// window, the tests and the benchmarks draw it the same way.

// The card's text lines in the order it writes them: nickname, forum name, position, QQ number,
// signature.
using CardLines = std::array<QString, 5>;

struct CardContent
{
    CardLines lines;
    // Stretched: drawn in the template's avatar box as it is, already stretched to the box.
    // Cropped: the whole picture in its own shape, at least croppedAvatarCover of the box.
    Picture avatar;
    AvatarFraming framing;
    // A line that runs past the card is drawn smaller (linefit.h) before it is cut.
    bool shrinkToFit = false;
};

// The caption of line index (0 to 4) of CardLines: the card writes it and a full-width colon
// before the line's text, and the window names the line's field by it.
QString lineCaption(int index);

// The template's avatar box on the card.
QRect avatarBoxOf(const 模版信息 &模版);

// The lines that are not blank, each with its caption before it, and the index of its line;
// the card packs them from the top: an empty line takes no room.
QList<std::pair<int, QString>> writtenLines(const CardLines &lines);

// The card: the template's background (already decoded), the avatar in its box, and the
// written lines in the font and the template's colour, from the text origin down. What runs
// past the background's edge is cut off.
QImage renderCard(
    const 模版信息 &模版, const Picture &background, const CardContent &content, const QFont &font);

// The indexes of the written lines that, caption and text in the font, run past the right edge
// of a card cardWidth wide; with shrinkToFit, those that do so even at the smallest size.
QList<int> linesPastCard(const 模版信息 &模版, const CardLines &lines, const QFont &font,
    int cardWidth, bool shrinkToFit = false);

// The built-in avatar's bytes (an animated GIF).
const QByteArray &builtinAvatarBytes();

} // namespace card
