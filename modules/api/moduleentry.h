#pragma once

#include <cstdint>

// How every private module introduces itself: one export, namecard_module_entry(), giving this
// record. The host reads the version and the kind before anything else (system/privatemodule.h),
// so the export's shape and those two fields never change; whatever lies behind `interface` may,
// and every such change raises CurrentAbiVersion. A module built for another version, left
// behind by an older or newer installation, is then refused instead of called with a layout it
// does not share.
struct ModuleEntry
{
    // The version of the interfaces under modules/api that this build was made with.
    static constexpr std::uint32_t CurrentAbiVersion = 1;
    // The name the module exports its entry under.
    static constexpr char ExportName[] = "namecard_module_entry";

    std::uint32_t abiVersion;
    // The Kind of the interface that `interface` points to.
    const char *kind;
    // The module's interface; it lives as long as the module stays loaded, which is the whole run.
    const void *interface;
};

// Each module's one export.
extern "C" const ModuleEntry *namecard_module_entry();
