#pragma once

#include "cardunits.h"

#include <QByteArray>

// The card as a GIF file. With an animated avatar every avatar frame gives one frame of the
// card, composed as the preview is, with the avatar frame's delay; with a still avatar the
// file holds the card that the preview shows. The preview itself is left as it is.
QByteArray animatedCardGif(CardUnits &units);
