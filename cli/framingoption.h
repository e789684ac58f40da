#pragma once

#include "avatarframing.h"

#include <QString>
#include <optional>

namespace cli {

// The avatar's framing from its option's value, a list separated by commas:
//   stretch | crop            the avatar stretched to its box (the default) or cropped to fill it
//   square | rounded | circle its corners
//   zoom=Z                    a cropped avatar drawn Z times larger than filling the box (1 .. 4)
//   pan=X:Y                   the part of a cropped avatar the box shows, each 0 (left, top) ..
//                             1 (right, bottom); 0.5:0.5 is the middle
// The window's Chinese names (拉伸, 裁剪, 直角, 圆角, 圆形) are taken as well. An empty value is
// the card's own framing. Nothing, with the fault, when the value is wrong.

// Why a framing value is wrong; climessages.h tells it.
enum class FramingProblem {
    None,
    TooLong,
    BadZoom,
    BadPan,
    UnknownPart,
    RepeatedPart,
    PlacedWithoutCrop,
};

struct FramingFault
{
    FramingProblem problem = FramingProblem::None;
    // The whole value, and the part of it at fault.
    QString value;
    QString part;
    explicit operator bool() const { return problem != FramingProblem::None; }
};

std::optional<card::AvatarFraming> framingNamed(const QString &value, FramingFault *fault);

} // namespace cli
