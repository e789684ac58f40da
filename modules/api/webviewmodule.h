#pragma once

class QString;
class QUrl;
class QWidget;

// Module "namecard_web": the web view beside the card, opening `startPage`; a page that fails
// to load gives way to `fallbackPage`. A web link elsewhere that the user clicks is handed to
// `openOutside`, which opens it in the user's browser. Its one export.
extern "C" QWidget *namecard_create_web_view(QWidget *parent, const QString &startPage,
    const QUrl &fallbackPage, bool (*openOutside)(const QUrl &address));
