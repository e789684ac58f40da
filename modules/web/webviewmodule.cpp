#include "webviewmodule.h"

#include "webpanel.h"

extern "C" Q_DECL_EXPORT QWidget *namecard_create_web_view(
    QWidget *parent, const QString &startPage, const QUrl &fallbackPage)
{
    return new WebPanel(parent, QUrl(startPage), fallbackPage);
}
