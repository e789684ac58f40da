#pragma once

#include "webviewmodule.h"

#include <QElapsedTimer>
#include <QUrl>
#include <QWebEngineView>

class QMenu;
class QWebEngineLoadingInfo;

// The web view beside the card. It opens its start page; a page that fails to load gives way to
// the fallback page (the author page that ships with the program), so the panel never shows the
// browser's own error page. Its context menu offers only what suits a page one reads: back,
// forward, reload and copy. No script of its pages runs, and the engine's messages about them
// are dropped.
//
// It stays home: it shows only the author page's own place (the folder of a page on this
// machine, or the origin of a page on the web), and no request of its pages reaches anywhere
// else. A web link elsewhere that the user clicks goes to the user's browser through the
// opener; other kinds of link go nowhere. A page on this machine cannot read files outside its
// folder. With scripts off, no page or frame can open a peer connection, whose sockets would
// pass by the request rule, nor send the user anywhere.
//
// The window holds it through its WebView interface (modules/api/webviewmodule.h).
class WebPanel : public QWebEngineView, public WebView
{
    Q_OBJECT
    // Readable by name, for those who hold the panel as a plain widget from the module.
    Q_PROPERTY(QUrl fallbackPage READ fallbackPage CONSTANT)

public:
    using AddressOpener = WebViewModule::AddressOpener;

    WebPanel(QWidget *parent, const QUrl &startPage, const QUrl &fallbackPage,
        AddressOpener openOutside);

    QUrl fallbackPage() const { return m_fallback; }

    QWidget *widget() override { return this; }
    QString selectedText() const override { return QWebEngineView::selectedText(); }
    bool copySelection() override;

    // The menu a right click opens; the caller owns it.
    QMenu *createContextMenu();

    // Whether the address belongs to the panel's own place.
    bool isHome(const QUrl &address) const;
    // A navigation the page asks for; true when it may happen inside the panel.
    bool allowNavigation(const QUrl &address, bool linkClicked);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followLoading(const QWebEngineLoadingInfo &loading);
    // True once for a user's click a moment ago on a link to this very address: neither a
    // script's navigation nor a link that a script rewrote on the way.
    bool takeUserClick(const QUrl &address);

    QUrl m_fallback;
    AddressOpener m_openOutside;
    // The folders of the pages on this machine and the origins of those on the web.
    QStringList m_homeFolders;
    QList<QUrl> m_homeOrigins;
    QElapsedTimer m_sinceUserClick;
    // The link under the mouse, as the page tells it; empty over anything else.
    QString m_hoveredLink;
    // The link under the mouse when the user last let go of its button.
    QString m_clickedLink;
};
