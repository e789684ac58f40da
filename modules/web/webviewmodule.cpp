/*
 * Exposes the web panel as a loadable module: the exported entry returns a static record that
 * points at createPanel.
 */
#include "webviewmodule.h"

#include "moduleentry.h"
#include "webpanel.h"

namespace {

WebView *createPanel(QWidget *parent, const QString &startPage, const QUrl &fallbackPage,
    WebViewModule::AddressOpener openOutside)
{
    // The start page arrives as text and becomes a QUrl here; the fallback is already one.
    return new WebPanel(parent, QUrl(startPage), fallbackPage, openOutside);
}

const WebViewModule module {&createPanel};
const ModuleEntry entry {ModuleEntry::CurrentAbiVersion, WebViewModule::Kind, &module};

} // namespace

extern "C" Q_DECL_EXPORT const ModuleEntry *namecard_module_entry()
{
    return &entry;
}
