#pragma once

#include <QFunctionPointer>
#include <QString>
#include <cstdint>

namespace sys {

// The entry export of one of the program's private modules (lib<name>.so in
// ../lib/<arch>/namecard beside the program, in the build tree and when installed), loaded on
// first use and kept for the rest of the run. Null when the module is missing, or cannot be
// loaded, silently: the feature says what it goes without, as it always has. A module that is
// there without the export, made for another version, is told about in one line on stderr.
//
// What is only needed once the window is up lives in such modules, so that the dynamic loader
// does not spend the start of the program on it.
QFunctionPointer privateModuleEntry(const char *module, const char *exportName);

// Whether a module's entry is one this program can use: made for its version of the module
// interfaces and of the kind asked for. Otherwise one line on stderr says which module and why.
bool acceptModule(const char *module, std::uint32_t version, std::uint32_t wantedVersion,
    const char *kind, const char *wantedKind);

// The interface that a module's entry carries, untyped. Entry is the record every module's one
// export returns (modules/api/moduleentry.h); only its version and kind are read here, and the
// caller, who knows the interface, gives it its type. Null when privateModuleEntry finds no
// entry or acceptModule refuses it.
template <typename Entry> const void *privateModuleInterface(const char *module, const char *kind)
{
    const auto entryOf
        = reinterpret_cast<const Entry *(*)()>(privateModuleEntry(module, Entry::ExportName));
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
