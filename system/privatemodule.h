#pragma once

#include <QFunctionPointer>
#include <QString>

namespace sys {

// A function of one of the program's private modules (lib<name>.so in ../lib/<arch>/namecard
// beside the program, in the build tree and when installed), loaded on first use and kept for
// the rest of the run. Null when the module or the function is missing; prints nothing.
//
// What is only needed once the window is up lives in such modules, so that the dynamic loader
// does not spend the start of the program on it.
QFunctionPointer privateModuleFunction(const char *module, const char *function);

// The same, as the entry's own function type.
template <typename Entry> Entry loadModuleEntry(const char *module, const char *function)
{
    return reinterpret_cast<Entry>(privateModuleFunction(module, function));
}

// The path of one of the program's private helper programs, which lie beside its modules.
QString privateProgramPath(const char *name);

} // namespace sys
