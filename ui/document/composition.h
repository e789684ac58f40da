#pragma once

#include "cardmaker.h"
#include "cardrenderer.h"
#include "cardunits.h"
#include "picture.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <optional>

namespace card {
struct CardRecipe;
} // namespace card
class EditBox;
class QImage;

namespace ui {

// Composes the card from the chosen template, the avatar path and the five text lines on the
// hidden 合成画板, then shows it on 显示画板 in a single copy. A chooser that names no
// template leaves the preview as it was.
void 画名片(CardUnits &units);

// Draws the card as 画名片 does on the hidden 合成画板 and leaves it there, without showing it;
// given an avatar frame, that frame is drawn in the avatar box in place of the avatar that the
// path names. False, with nothing drawn, when the chooser names no template.
bool composeCard(CardUnits &units, const QImage *avatarFrame = nullptr);

// The window's card maker: the one the command line makes its cards with, over 模版表.
card::CardMaker &windowCardMaker();

// What the card shown is made of: the five lines, the chosen template, the framing, the
// shrinking and the avatar's file as shown; nothing when the chooser names no template.
std::optional<card::Card> cardIn(const CardUnits &units);

// Builds the templates anew, refills the chooser, selects its first item and composes the
// first card.
void 初始化模版(CardUnits &units);

// The file that the card's avatar box names (avatarPathFromText).
QString avatarPathIn(const CardUnits &units);

// What the card shown is made of, to be kept in its saved file: the five lines, the chosen
// template's name and position in the chooser, and whether long lines shrink.
card::CardRecipe cardRecipe(const CardUnits &units);

// True while the card draws the avatar of a card opened again (the avatar box names no file).
bool showsOpenedAvatar(const CardUnits &units);

// The avatar box of the chosen template on the card; empty when the chooser names none.
QRect avatarBox(const CardUnits &units);

// Why the avatar box's path gives no picture; None for an empty box, a picture, or while the
// picture is being decoded.
imaging::PictureProblem avatarProblem(CardUnits &units);

// The edit boxes whose card line, label and text in the card's font, runs past the right edge
// of the card last shown, where the board cuts it off.
QList<EditBox *> linesPastCard(const CardUnits &units);

} // namespace ui
