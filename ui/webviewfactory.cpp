#include "webviewfactory.h"

#include "dialoghost.h"
#include "privatemodule.h"
#include "webviewmodule.h"

#include <cstdio>

QWidget *createWebView(QWidget *parent, const QString &startPage, const QUrl &fallbackPage)
{
    const auto create = sys::loadModuleEntry<decltype(&namecard_create_web_view)>(
        "namecard_web", "namecard_create_web_view");
    if (!create) {
        std::fprintf(stderr, "namecard: the web view is off (its module is missing)\n");
        return nullptr;
    }
    // Links to elsewhere that the user clicks open in the browser, as the hyperlinks do.
    return create(parent, startPage, fallbackPage, [](const QUrl &address) {
        return widgets::openWebAddress(address.toString(QUrl::FullyEncoded));
    });
}
