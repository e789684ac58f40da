#pragma once

#include <QUrl>
#include <QWebEngineView>

class QMenu;
class QWebEngineLoadingInfo;

// The web view beside the card. It opens its start page; a page that fails to load gives way to
// the fallback page (the author page that ships with the program), so the panel never shows the
// browser's own error page. Its context menu offers only what suits a page one reads: back,
// forward, reload and copy. Messages of the pages' scripts are dropped.
class WebPanel : public QWebEngineView
{
    Q_OBJECT
    // Readable by name: the window holds the panel as a plain widget from a module.
    Q_PROPERTY(QUrl fallbackPage READ fallbackPage CONSTANT)

public:
    WebPanel(QWidget *parent, const QUrl &startPage, const QUrl &fallbackPage);

    QUrl fallbackPage() const { return m_fallback; }
    // The menu a right click opens; the caller owns it.
    QMenu *createContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void followLoading(const QWebEngineLoadingInfo &loading);

    QUrl m_fallback;
};
