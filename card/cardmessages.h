#pragma once

#include "cardmaker.h"

#include <QList>
#include <QString>

namespace card {

// The card library's texts for the member, in Chinese, from its typed outcomes.

// Why the card or its template could not be had, with the file or name concerned.
QString cardRefusalText(const CardRefusal &refusal);

// The name of a card line (0 to 4) in a message: 论坛昵称 … 个性签名.
QString lineNameText(int index);

// The characters no installed font draws, named for the member: “𠮷”(U+20BB7)、…
QString undrawnCharactersText(const QList<char32_t> &characters);

} // namespace card
