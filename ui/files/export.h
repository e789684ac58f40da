#pragma once

#include "animatedcard.h"
#include "cardunits.h"

#include <QString>
#include <functional>

namespace ui {

// How a save that is made off the window's thread reports to the window; each call comes on
// the window's thread, and none after the preview frame is gone.
struct SaveProgress
{
    // True when the save starts working off the window's thread, false when it has ended.
    std::function<void(bool working)> working;
    // The card is in place at the path (its user told already when it is not known to be on
    // the disk).
    std::function<void(const QString &path)> saved;
};

// Saves the card that the preview shows where the user chooses, in the format of the chosen
// dialog entry or of the extension typed (BMP unless either says otherwise). A file that cannot
// be written is reported, and an existing file is never left half written; a card in place
// whose folder could not be synced is reported as saved but not confirmed on disk. Returns the
// path written, or empty when the user cancelled or the file could not be written.
//
// An animated GIF is made from the avatar's file, which may be slow whatever bounds its
// reading: given progress, it is made and written off the window's thread, reported through
// progress once it is on disk, and this returns empty at once. Without progress it is made on
// the calling thread.
QString 保存名片(CardUnits &units, const SaveProgress *progress = nullptr);

// Takes the card's GIF source from the window: composes the card once without its avatar (the
// preview is left as it is). Short: the avatar file is not read here.
card::AnimatedCardSource animatedCardSource(CardUnits &units);

} // namespace ui
