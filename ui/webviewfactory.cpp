#include "webviewfactory.h"

#include "privatemodule.h"

#include <cstdio>

QWidget *createWebView(QWidget *parent, const QString &startPage, const QUrl &fallbackPage)
{
    const auto create = reinterpret_cast<decltype(&namecard_create_web_view)>(
        privateModuleFunction("namecard_web", "namecard_create_web_view"));
    if (!create) {
        std::fprintf(stderr, "namecard: the web view is off (its module is missing)\n");
        return nullptr;
    }
    return create(parent, startPage, fallbackPage);
}
