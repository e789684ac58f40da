#pragma once

#include "cardmaker.h"
#include "openedcard.h"
#include "picture.h"
#include "templateproblem.h"
#include "templatestore.h"

#include <QList>
#include <QString>

namespace card {

// The card library's texts for the member, in Chinese, from its typed outcomes.

// The reason that a picture file draws no picture, or only part of one; empty for None. The
// command line tells it for a member's avatar as the window does for its avatar box.
QString pictureProblemText(imaging::PictureProblem problem);

// The reason told when a card file cannot be opened.
QString openFailureReason(OpenedCard::Status status);

// Why the card or its template could not be had, with the file or name concerned.
QString cardRefusalText(const CardRefusal &refusal);

// The name of a card line (0 to 4) in a message: 论坛昵称 … 个性签名.
QString lineNameText(int index);

// The characters no installed font draws, named for the member: “𠮷”(U+20BB7)、…
QString undrawnCharactersText(const QList<char32_t> &characters);

// Why a template was refused, as one sentence.
QString templateProblemText(TemplateProblem problem);

// What became of a change to the member's templates that did not end as asked: the problem, with
// the taken name or what the system said.
QString templateChangeText(const TemplateChange &change);

// A card file that could not be written, when the system gave no reason.
QString writeFailedText();

} // namespace card
