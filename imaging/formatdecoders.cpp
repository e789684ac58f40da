#include "formatdecoders.h"

#ifndef NAMECARD_PICTURES_BUILTIN
#include "privatemodule.h"
#endif

namespace imaging {

const FormatDecoders *formatDecoders()
{
#ifdef NAMECARD_PICTURES_BUILTIN
    // The fuzz target has the decoders compiled in, to drive them without a module to find.
    return namecard_pictures_module();
#else
    // A function-local static: a second thread asking meanwhile waits for the first load.
    static const FormatDecoders *const decoders = [] {
        const auto entry = sys::loadModuleEntry<decltype(&namecard_pictures_module)>(
            "namecard_pictures", "namecard_pictures_module");
        return entry ? entry() : nullptr;
    }();
    return decoders;
#endif
}

} // namespace imaging
