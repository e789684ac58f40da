#pragma once

#include <QImage>

namespace pictures {

constexpr int AvatarSide = 136;
constexpr int AvatarFrameCount = 5;

// One phase of the default avatar's sword lunge, 0 .. AvatarFrameCount - 1, fully opaque.
QImage drawAvatarFrame(int phase);

} // namespace pictures
