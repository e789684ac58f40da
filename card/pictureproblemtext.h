#pragma once

#include "picture.h"

#include <QString>

namespace card {

// The reason, in Chinese, that a picture file draws no picture, or only part of one; empty for
// None. The command line tells it for a member's avatar as the window does for its avatar box.
QString pictureProblemText(imaging::PictureProblem problem);

} // namespace card
