#pragma once

#include <QFunctionPointer>
#include <QString>
#include <cstdint>

namespace sys {

// A function of one of the program's private modules (lib<name>.so in ../lib/<arch>/namecard
// beside the program, in the build tree and when installed), loaded on first use and kept for
// the rest of the run. Null when the module or the function is missing; prints nothing.
//
// What is only needed once the window is up lives in such modules, so that the dynamic loader
// does not spend the start of the program on it.
QFunctionPointer privateModuleFunction(const char *module, const char *function);

// Whether a module's entry is one this program can use: made for its version of the module
// interfaces and of the kind asked for. Otherwise one line on stderr says which module and why.
bool acceptModule(const char *module, std::uint32_t version, std::uint32_t wantedVersion,
    const char *kind, const char *wantedKind);

// The interface that a module's entry carries, untyped. Entry is the record every module's one
// export returns (modules/api/moduleentry.h); only its version and kind are read here, and the
// caller, who knows the interface, gives it its type. Null when the module or its export is
// missing or gives no entry, silently, as a missing module always was; null too when
// acceptModule refuses it.
template <typename Entry> const void *privateModuleInterface(const char *module, const char *kind)
{
    const auto entryOf
        = reinterpret_cast<const Entry *(*)()>(privateModuleFunction(module, Entry::ExportName));
    if (!entryOf)
        return nullptr;
    const Entry *entry = entryOf();
    if (!entry
        || !acceptModule(module, entry->abiVersion, Entry::CurrentAbiVersion, entry->kind, kind))
        return nullptr;
    return entry->interface;
}

// The interface of the module that Interface names (its Module and Kind), loaded and checked by
// the first call and kept for the rest of the run, whichever thread asks first (the tune loads
// its modules off the window's thread): a refused module is told about once.
template <typename Interface, typename Entry> const Interface *loadModuleOnce()
{
    static const Interface *const loaded = static_cast<const Interface *>(
        privateModuleInterface<Entry>(Interface::Module, Interface::Kind));
    return loaded;
}

// The path of one of the program's private helper programs, which lie beside its modules.
QString privateProgramPath(const char *name);

} // namespace sys
