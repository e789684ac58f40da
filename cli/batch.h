#pragma once

#include "cardformats.h"
#include "csvreader.h"

#include <QString>

namespace cli {

class CardWorkshop;

struct BatchOptions
{
    QString listPath;
    QString outputFolder;
    // For the rows that name none.
    QString templateName;
    QString framing;
    bool shrinkToFit = false;
    // A row whose line would be cut, or whose character no font draws, makes no card.
    bool strict = false;
    // Avatar and template paths may leave the list's folder.
    bool allowOutside = false;
    card::CardFormat format = card::formats::DefaultBatchFormat;
    QString namePattern = QStringLiteral("{论坛昵称}的名片");
    bool replace = false;
    int jobs = 1;
    TextEncoding encoding = TextEncoding::Auto;
    // No progress and no summary, errors only.
    bool quiet = false;
};

// The exit statuses, as scripts read them.
enum ExitStatus { AllMade = 0, SomeFailed = 1, WrongCommand = 2 };

// Makes a card for every row of the member list, on opts.jobs threads, the rows read one by one
// with a bounded number in flight, so memory stays flat however long the list. A row that fails
// is told on the standard error with its row number and the reason, and the others go on. On a
// terminal a progress line shows, and one summary line once every card it counts is on disk.
ExitStatus runBatch(const BatchOptions &options, const CardWorkshop &workshop);

} // namespace cli
