#pragma once

#include <QString>

class QUrl;
class QWidget;
class WebView;

namespace ui {

// The web view beside the card, opening `startPage`; a page that fails to load gives way to
// `fallbackPage`. It lives in the private module "namecard_web", loaded on the first call: the
// web engine's libraries are the largest part of what the program would otherwise load before
// its first card. Null, with one line on stderr, when the module is missing or refused.
QWidget *createWebView(QWidget *parent, const QString &startPage, const QUrl &fallbackPage);

// The web view made by createWebView that is `widget` or holds it (the page's surface inside
// the view is what has the focus); null for any other widget.
WebView *webViewHolding(QWidget *widget);

} // namespace ui
