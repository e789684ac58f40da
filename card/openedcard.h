#pragma once

#include "cardmetadata.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

namespace card {

// A card file opened again: its recipe and its picture, from which the avatar is cut.
struct OpenedCard
{
    enum class Status {
        Opened,
        // The file cannot be read: gone, a folder, too large, no permission.
        NoFile,
        // A picture with no recipe of ours, or no picture at all.
        NotACard,
        // A BMP picture: a BMP card keeps no recipe, so it cannot be one to open again.
        Bitmap,
        // A recipe is there but broken, or the card's picture cannot be decoded.
        Damaged,
        // The picture is larger than any card: refused from its header, never decoded.
        TooLarge,
    };
    Status status = Status::NoFile;
    CardRecipe recipe;
    // The card's first frame, opaque.
    QImage card;
};

// Reads the card file at path within MaxCardFileBytes (a FIFO or device never holds the
// caller), then its recipe, then decodes its first frame: only a file that carries a recipe is
// decoded, and only when its header declares a picture no larger than the largest card (which
// is all a card of ours can be).
OpenedCard openCardFile(const QString &path);

// The same from bytes already read.
OpenedCard openCardBytes(const QByteArray &bytes);

// The picture in the card's avatar box, as the card showed it; null when the box does not lie
// inside the card.
QImage avatarCutFrom(const QImage &card, QRect avatarBox);

// The chooser item (counted from 0) that the recipe's template names: the item of that name at
// the recipe's position if there is one, else the first item of that name; -1 when no item has
// the name, as when the template is not installed.
int chooserIndexFor(const CardRecipe &recipe, const QStringList &chooserNames);

} // namespace card
