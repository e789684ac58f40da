#pragma once

#include "templates.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <utility>

class QPainter;

namespace card {

// How a template writes the card's lines: its font, captions, spacing and outline or shadow.
// With the defaults of 模版信息 this is the card's text as the built-in templates draw it.

// The card's font as the template sets it: the template's family, pixel size and weight where
// it names them.
QFont templateFont(const 模版信息 &模版, const QFont &cardFont);

// A 0x00BBGGRR value as a colour.
QColor colorFromBgr(quint32 bgr);
quint32 bgrFromColor(const QColor &colour);

// Each written line (index, text) with its caption before it where the template shows
// captions.
QList<std::pair<int, QString>> templateLines(
    const 模版信息 &模版, const QList<std::pair<int, QString>> &captioned);

// Writes the lines from the template's text origin down, one line spacing apart, in the
// template's colour, with its outline or shadow under each. Given room (pixels from the text
// origin to the card's right edge), a line that runs past it is written smaller to fit
// (fittedLineFont).
void drawTemplateText(QPainter &painter, const 模版信息 &模版, const QFont &cardFont,
    const QList<std::pair<int, QString>> &lines, int shrinkRoom = 0);

} // namespace card
