#include "privatemodule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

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

} // namespace

QString privateProgramPath(const char *name)
{
    return privateFolder() + QString::fromLatin1(name);
}

QFunctionPointer privateModuleFunction(const char *module, const char *function)
{
    const QString path = privateFolder() + QStringLiteral("lib") + QString::fromLatin1(module)
        + QStringLiteral(".so");
    // The library stays loaded when this object goes.
    QLibrary library(path);
    return library.resolve(function);
}

} // namespace sys
