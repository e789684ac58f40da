#include "privatemodule.h"

#include <QCoreApplication>
#include <QLibrary>

namespace sys {

QFunctionPointer privateModuleFunction(const char *module, const char *function)
{
    const QString path = QCoreApplication::applicationDirPath()
        + QStringLiteral("/../" NAMECARD_MODULE_DIR "/lib") + QString::fromLatin1(module)
        + QStringLiteral(".so");
    // The library stays loaded when this object goes.
    QLibrary library(path);
    return library.resolve(function);
}

} // namespace sys
