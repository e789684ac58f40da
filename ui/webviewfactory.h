#pragma once

#include <QString>

class QUrl;
class QWidget;

// The web view beside the card, opening `startPage`; a page that fails to load gives way to
// `fallbackPage`. It lives in the private module "namecard_web", loaded on the first call: the
// web engine's libraries are the largest part of what the program would otherwise load before
// its first card. Null, with one line on stderr, when the module cannot be loaded.
QWidget *createWebView(QWidget *parent, const QString &startPage, const QUrl &fallbackPage);
