#include "reducedmotion.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QtGlobal>

#undef signals
#include <gio/gio.h>

namespace {

QStringList currentDesktops()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

// GNOME keeps the switch in GSettings. Asked only on a desktop that keeps its settings there:
// elsewhere GSettings may have no backend but its memory one, and says so on the terminal.
bool gnomeReducesMotion()
{
    GSettingsSchemaSource *schemas = g_settings_schema_source_get_default();
    if (!schemas)
        return false;
    GSettingsSchema *schema
        = g_settings_schema_source_lookup(schemas, "org.gnome.desktop.interface", TRUE);
    if (!schema)
        return false;
    bool reduced = false;
    if (g_settings_schema_has_key(schema, "enable-animations")) {
        GSettings *settings = g_settings_new_full(schema, nullptr, nullptr);
        reduced = !g_settings_get_boolean(settings, "enable-animations");
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return reduced;
}

// KDE scales every animation by a factor in kdeglobals; 0 is its "instant".
bool kdeReducesMotion()
{
    const QString path
        = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
              .filePath(QStringLiteral("kdeglobals"));
    const QSettings kdeglobals(path, QSettings::IniFormat);
    bool ok = false;
    const double factor
        = kdeglobals.value(QStringLiteral("KDE/AnimationDurationFactor")).toDouble(&ok);
    return ok && factor <= 0;
}

} // namespace

namespace widgets {

bool desktopReducesMotion()
{
    const QByteArray forced = qgetenv("NAMECARD_REDUCED_MOTION");
    if (!forced.isEmpty())
        return forced != "0";
    for (const QString &desktop : currentDesktops()) {
        if (desktop == QLatin1String("KDE"))
            return kdeReducesMotion();
        if (desktop == QLatin1String("GNOME") || desktop == QLatin1String("Unity")
            || desktop == QLatin1String("Budgie") || desktop == QLatin1String("Pantheon"))
            return gnomeReducesMotion();
    }
    return false;
}

} // namespace widgets
