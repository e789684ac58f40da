// A module as an installation of another version of the program could leave it behind: its
// entry says the version and the kind it was made with (STALE_ABI_VERSION, STALE_KIND), and its
// interface is nothing a host may call: a host that took it would crash on the first call. With
// STALE_WITHOUT_ENTRY it is a module of the time before entries, exporting its own function
// instead.

#include "moduleentry.h"

#include <QtGlobal>

namespace {

const char notAnInterface[64] = {};

} // namespace

#ifdef STALE_WITHOUT_ENTRY
extern "C" Q_DECL_EXPORT const void *namecard_sound_module()
{
    return notAnInterface;
}
#else
namespace {

const ModuleEntry entry {STALE_ABI_VERSION, STALE_KIND, notAnInterface};

} // namespace

extern "C" Q_DECL_EXPORT const ModuleEntry *namecard_module_entry()
{
    return &entry;
}
#endif
