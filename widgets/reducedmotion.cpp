#include "reducedmotion.h"

#include <QDir>
#include <QLibrary>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QtGlobal>

namespace {

QStringList currentDesktops()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

// GIO, looked up only on a desktop that keeps its settings in GSettings: linking it would load
// it and the libraries it needs into every start, on every desktop, for one switch.
struct Gio
{
    using SchemaSourceGetDefault = void *(*)();
    using SchemaSourceLookup = void *(*)(void *source, const char *id, int recursive);
    using SchemaHasKey = int (*)(void *schema, const char *name);
    using SchemaUnref = void (*)(void *schema);
    using SettingsNewFull = void *(*)(void *schema, void *backend, const char *path);
    using SettingsGetBoolean = int (*)(void *settings, const char *key);
    using ObjectUnref = void (*)(void *object);

    explicit Gio(QLibrary &gio)
        : schemaSourceGetDefault(
            SchemaSourceGetDefault(gio.resolve("g_settings_schema_source_get_default")))
        , schemaSourceLookup(SchemaSourceLookup(gio.resolve("g_settings_schema_source_lookup")))
        , schemaHasKey(SchemaHasKey(gio.resolve("g_settings_schema_has_key")))
        , schemaUnref(SchemaUnref(gio.resolve("g_settings_schema_unref")))
        , settingsNewFull(SettingsNewFull(gio.resolve("g_settings_new_full")))
        , settingsGetBoolean(SettingsGetBoolean(gio.resolve("g_settings_get_boolean")))
        , objectUnref(ObjectUnref(gio.resolve("g_object_unref")))
    { }
    bool complete() const
    {
        return schemaSourceGetDefault && schemaSourceLookup && schemaHasKey && schemaUnref
            && settingsNewFull && settingsGetBoolean && objectUnref;
    }

    SchemaSourceGetDefault schemaSourceGetDefault;
    SchemaSourceLookup schemaSourceLookup;
    SchemaHasKey schemaHasKey;
    SchemaUnref schemaUnref;
    SettingsNewFull settingsNewFull;
    SettingsGetBoolean settingsGetBoolean;
    ObjectUnref objectUnref;
};

// GNOME keeps the switch in GSettings. Asked only on a desktop that keeps its settings there:
// elsewhere GSettings may have no backend but its memory one, and says so on the terminal.
bool gnomeReducesMotion()
{
    QLibrary library(QStringLiteral("gio-2.0"), 0);
    if (!library.load())
        return false;
    const Gio gio(library);
    if (!gio.complete())
        return false;
    void *schemas = gio.schemaSourceGetDefault();
    if (!schemas)
        return false;
    void *schema = gio.schemaSourceLookup(schemas, "org.gnome.desktop.interface", 1);
    if (!schema)
        return false;
    bool reduced = false;
    if (gio.schemaHasKey(schema, "enable-animations")) {
        void *settings = gio.settingsNewFull(schema, nullptr, nullptr);
        reduced = !gio.settingsGetBoolean(settings, "enable-animations");
        gio.objectUnref(settings);
    }
    gio.schemaUnref(schema);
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
