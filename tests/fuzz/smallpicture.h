#pragma once

// What the targets of the rarer formats do with a header they read: a header declares a picture,
// and a small one is decoded as the helper decodes it, under its filter.

#include "confined.h"
#include "fuzzing.h"

#include <optional>

namespace fuzzing {

// decode(header) runs on the confined thread when the header declares a small picture and
// `cheap` says that whatever else it declares costs little too.
template <typename Header, typename Decode>
void decodeSmallPicture(const std::optional<Header> &header, Decode &&decode, bool cheap = true)
{
    if (!header)
        return;
    require(!header->size.isEmpty());
    if (!smallEnough(header->size) || !cheap)
        return;
    ConfinedThread::run([&] { decode(*header); });
}

} // namespace fuzzing
