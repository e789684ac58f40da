#include "webviewmodule.h"

#include "webpanel.h"

extern "C" Q_DECL_EXPORT QWidget *namecard_create_web_view(QWidget *parent,
    const QString &startPage, const QUrl &fallbackPage, bool (*openOutside)(const QUrl &address))
{
    return new WebPanel(parent, QUrl(startPage), fallbackPage, openOutside);
}
