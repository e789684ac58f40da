/*
 * Exports the module's entry point, which makes a web engine view under the parent and opens the
 * start page in it.
 */
#include "webviewfactory.h"

#include <QUrl>
#include <QWebEngineView>

extern "C" Q_DECL_EXPORT QWidget *namecard_create_web_view(
    QWidget *parent, const QString &startPage)
{
    auto *view = new QWebEngineView(parent);
    view->setUrl(QUrl(startPage));
    return view;
}
