#include "webviewfactory.h"

#include "dialoghost.h"
#include "moduleentry.h"
#include "privatemodule.h"
#include "webviewmodule.h"

#include <QObject>
#include <QWidget>
#include <cstdio>

namespace ui {

namespace {

// Ties the view's interface to its widget: a child of the widget, gone with it.
class WebViewHandle final : public QObject
{
public:
    explicit WebViewHandle(WebView *view)
        : QObject(view->widget())
        , m_view(view)
    { }

    WebView *view() const { return m_view; }

private:
    WebView *m_view;
};

} // namespace

QWidget *createWebView(QWidget *parent, const QString &startPage, const QUrl &fallbackPage)
{
    const WebViewModule *module = sys::loadModuleOnce<WebViewModule, ModuleEntry>();
    if (!module) {
        std::fprintf(stderr, "namecard: the web view is off (its module is missing)\n");
        return nullptr;
    }
    // Links to elsewhere that the user clicks open in the browser, as the hyperlinks do.
    WebView *view = module->create(parent, startPage, fallbackPage, [](const QUrl &address) {
        return widgets::openWebAddress(address.toString(QUrl::FullyEncoded));
    });
    new WebViewHandle(view);
    return view->widget();
}

WebView *webViewHolding(QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        for (QObject *child : widget->children()) {
            if (auto *handle = dynamic_cast<WebViewHandle *>(child))
                return handle->view();
        }
    }
    return nullptr;
}

} // namespace ui
