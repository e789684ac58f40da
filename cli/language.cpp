/*
 * Decides once per process, from the first locale environment variable that is set, whether
 * messages are English; the answer is cached.
 */
#include "language.h"

#include <QByteArray>
#include <QtGlobal>

namespace cli {

bool englishLocale()
{
    static const bool english = [] {
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const QByteArray value = qgetenv(name);
            if (!value.isEmpty())
                return value.startsWith("en");
        }
        return false;
    }();
    return english;
}

} // namespace cli
