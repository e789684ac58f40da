#include "privatemodule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <cstdio>
#include <cstring>

namespace sys {

namespace {

// The program's folder. Pictures are decoded without an application object too (in tools and
// tests): then the executable's own link in /proc tells where it lies.
QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString privateFolder()
{
    return programFolder() + QStringLiteral("/../" NAMECARD_MODULE_DIR "/");
}

QString modulePath(const char *module)
{
    return privateFolder() + QStringLiteral("lib") + QString::fromLatin1(module)
        + QStringLiteral(".so");
}

} // namespace

QString privateProgramPath(const char *name)
{
    return privateFolder() + QString::fromLatin1(name);
}

QFunctionPointer privateModuleEntry(const char *module, const char *exportName)
{
    // The library stays loaded when this object goes.
    QLibrary library(modulePath(module));
    // Missing, or missing what it is built on: nothing to say, the feature says what it lacks.
    if (!library.load())
        return nullptr;
    const QFunctionPointer entry = library.resolve(exportName);
    if (!entry)
        std::fprintf(stderr,
            "namecard: the module %s is left out (made for another version: it has no %s)\n",
            module, exportName);
    return entry;
}

bool acceptModule(const char *module, std::uint32_t version, std::uint32_t wantedVersion,
    const char *kind, const char *wantedKind)
{
    // The kind is read only once the version says the record is laid out as this program's.
    if (version != wantedVersion) {
        std::fprintf(stderr,
            "namecard: the module %s is left out (made for module version %u, this program uses "
            "%u)\n",
            module, unsigned(version), unsigned(wantedVersion));
        return false;
    }
    if (!kind || std::strcmp(kind, wantedKind) != 0) {
        std::fprintf(stderr, "namecard: the module %s is left out (it is not the %s module)\n",
            module, wantedKind);
        return false;
    }
    return true;
}

} // namespace sys
