#pragma once

#include <QString>

namespace card {

// A card's file name from its nickname: "<nickname>的名片.bmp", or "名片.bmp" without one. The
// nickname is made safe to use as one name: no '/', no control characters, bounded length.
QString suggestedCardFileName(const QString &nickname);

} // namespace card
