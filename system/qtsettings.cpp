#include "qtsettings.h"

#include <QSettings>

namespace sys {

void keepQtSettingsOffDisk()
{
    // A folder under a device file: creating it fails at once, so Qt never writes a file or a
    // lock there and keeps what it was given for this run only.
    const QString nowhere = QStringLiteral("/dev/null/namecard-keeps-no-settings");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, nowhere);
}

} // namespace sys
