#pragma once

#include "cardorder.h"
#include "csvreader.h"
#include "framingoption.h"
#include "listpaths.h"

#include <QString>
#include <QStringList>

namespace cli {

// The command line's texts for the member about a card, in Chinese, from its typed outcomes.

// Why the card was not made, or not confirmed on the disk; empty when it is on disk.
QString outcomeText(const OrderOutcome &outcome);

// What the member should hear about a card that was made: each line cut at the card's edge and
// each line with characters no installed font draws, one text each.
QStringList outcomeNotes(const OrderOutcome &outcome);

// Whether a value can be the number a numeric line holds (the QQ number): ASCII digits only,
// blanks around them aside, or nothing at all (the line is then not written).
bool isNumberValue(const QString &value);

// Why a row's value cannot be its numeric line (named by the line's column): what it is and,
// for what a spreadsheet makes of a long number (1.23457E+11, 12345678.0), how to keep it.
QString numberValueText(const QString &column, const QString &value);

// Which of a list's files a path names.
enum class ListFile { Avatar, Template };

// Why a path in a member list's row is refused.
QString listPathText(ListFile kind, const QString &value, ListPathProblem problem);

// Why a --framing value or a list's framing column cannot be used.
QString framingFaultText(const FramingFault &fault);

// Why a row of a member list cannot be read; empty for a good row.
QString csvRowText(const CsvRecord &record);

} // namespace cli
