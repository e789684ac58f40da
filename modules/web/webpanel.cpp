#include "webpanel.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWindow>

namespace {

// A navigation that follows a user's click comes within this time of it; later ones are the
// page's own doing.
constexpr qint64 UserClickMs = 2000;

// Pages' console messages (the engine's own, about a page, since no page script runs) are of
// use to their authors only; Qt would print them on stderr. Every navigation is put to the panel
// first.
class HomePage final : public QWebEnginePage
{
public:
    HomePage(QWebEngineProfile *profile, WebPanel *panel)
        : QWebEnginePage(profile, panel)
        , m_panel(panel)
    { }

protected:
    void javaScriptConsoleMessage(
        JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override
    { }

    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool mainFrame) override
    {
        // The program's own loads and moves through the history of pages it showed. A frame
        // inside the page is left to the request rule, which gives it an empty page: refused
        // here, it would hold the page's loading open for ever.
        if (type == NavigationTypeTyped || type == NavigationTypeBackForward
            || type == NavigationTypeReload || !mainFrame)
            return true;
        return m_panel->allowNavigation(url, type == NavigationTypeLinkClicked);
    }

    QWebEnginePage *createWindow(WebWindowType) override;

private:
    WebPanel *m_panel;
};

// A link that asks for a new window: the address is caught here and handed to the panel's
// rule, and nothing ever shows in it.
class CatchingPage final : public QWebEnginePage
{
public:
    CatchingPage(QWebEngineProfile *profile, WebPanel *panel, QObject *parent)
        : QWebEnginePage(profile, parent)
        , m_panel(panel)
    { }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        // The new window's empty start, before the address it was opened for.
        if (url.scheme() == QLatin1String("about"))
            return false;
        if (m_panel && m_panel->allowNavigation(url, true))
            m_panel->setUrl(url);
        deleteLater();
        return false;
    }

private:
    QPointer<WebPanel> m_panel;
};

QWebEnginePage *HomePage::createWindow(WebWindowType)
{
    return new CatchingPage(profile(), m_panel, this);
}

// Lets through only what the panel's own place holds, whatever asks for it: a page, a
// picture, a script's request, a frame.
class StayHome final : public QWebEngineUrlRequestInterceptor
{
public:
    StayHome(QObject *parent, WebPanel *panel)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_panel(panel)
    { }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
            return;
        if (!m_panel || !m_panel->isHome(info.requestUrl()))
            info.block(true);
    }

private:
    QPointer<WebPanel> m_panel;
};

// Shown only when even the page that ships with the program cannot be read.
const char missingPageNote[] = R"(<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8">
<title>映笺坊</title></head><body style="font-family:sans-serif;color:#444;margin:16px">
<h3>映笺坊</h3><p>作者页面暂时无法打开。</p></body></html>)";

bool samePage(const QUrl &a, const QUrl &b)
{
    return a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment);
}

bool isWeb(const QUrl &address)
{
    return address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https");
}

QUrl originOf(const QUrl &address)
{
    return address.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment
        | QUrl::RemoveUserInfo | QUrl::StripTrailingSlash);
}

// The file a local address names as it really is, links resolved where it exists.
QString realPath(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

WebPanel::WebPanel(
    QWidget *parent, const QUrl &startPage, const QUrl &fallbackPage, AddressOpener openOutside)
    : QWebEngineView(parent)
    , m_fallback(fallbackPage)
    , m_openOutside(openOutside)
{
    for (const QUrl &page : {startPage, fallbackPage}) {
        if (page.isLocalFile())
            m_homeFolders << realPath(QFileInfo(page.toLocalFile()).absolutePath());
        else if (isWeb(page))
            m_homeOrigins << originOf(page);
    }

    // A profile of the panel's own, kept off the disk: no cookies, cache or history of the
    // author's pages stay on this machine, and the request rule applies to this panel alone.
    auto *profile = new QWebEngineProfile(this);
    // The rule lives as long as the profile that asks it.
    profile->setUrlRequestInterceptor(new StayHome(profile, this));
    auto *page = new HomePage(profile, this);
    // The profile must outlive its pages (the panel's and those that catch new windows, which
    // are the panel's page's): last among the panel's children, it goes last.
    profile->setParent(nullptr);
    profile->setParent(this);
    QWebEngineSettings *settings = page->settings();
    // The author's pages are text and pictures. No script of theirs runs, in the page or in any
    // frame: a script is what could reach out past the request rule (a peer connection's UDP
    // sockets, from the page or from a frame it makes, which nothing injected can reach before
    // it runs), and what could send the user somewhere or open windows.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    page->action(QWebEnginePage::Back)->setText(QStringLiteral("后退"));
    page->action(QWebEnginePage::Forward)->setText(QStringLiteral("前进"));
    page->action(QWebEnginePage::Reload)->setText(QStringLiteral("重新加载"));
    page->action(QWebEnginePage::Copy)->setText(QStringLiteral("复制"));
    connect(page, &QWebEnginePage::loadingChanged, this, &WebPanel::followLoading);
    connect(page, &QWebEnginePage::linkHovered, this,
        [this](const QString &address) { m_hoveredLink = address; });
    setPage(page);
    setUrl(startPage);
}

bool WebPanel::isHome(const QUrl &address) const
{
    if (address.isLocalFile()) {
        const QString path = realPath(address.toLocalFile());
        for (const QString &folder : m_homeFolders)
            if (path.startsWith(folder.endsWith('/') ? folder : folder + '/'))
                return true;
        return false;
    }
    return isWeb(address) && m_homeOrigins.contains(originOf(address));
}

bool WebPanel::allowNavigation(const QUrl &address, bool linkClicked)
{
    if (isHome(address))
        return true;
    // Elsewhere: only a web address, only for a real click, and never inside the panel.
    if (linkClicked && isWeb(address) && takeUserClick(address) && m_openOutside)
        m_openOutside(address);
    return false;
}

bool WebPanel::copySelection()
{
    const QString selected = selectedText();
    if (!hasSelection() || selected.isEmpty())
        return false;
    QGuiApplication::clipboard()->setText(selected);
    return true;
}

bool WebPanel::takeUserClick(const QUrl &address)
{
    const bool clicked = m_sinceUserClick.isValid() && m_sinceUserClick.elapsed() <= UserClickMs
        && (QUrl(m_clickedLink) == address || QUrl(m_hoveredLink) == address);
    m_sinceUserClick.invalidate();
    return clicked;
}

// The page's surface is a child widget that the web engine makes when it needs it: the panel
// watches it for the user's clicks.
void WebPanel::childEvent(QChildEvent *event)
{
    if (event->added() && event->child()->isWidgetType()) {
        event->child()->installEventFilter(this);
        // Once made, the surface and the hidden window it draws in read as the page they show,
        // not as a nameless document and an English "Offscreen" window beside the program's.
        QTimer::singleShot(0, this, [this, surface = QPointer<QObject>(event->child())] {
            if (auto *widget = qobject_cast<QWidget *>(surface.data()))
                widget->setAccessibleName(accessibleName());
            for (QWindow *window : QGuiApplication::topLevelWindows())
                if (window->inherits("QQuickWindow") && !window->isVisible()
                    && window->title() == QLatin1String("Offscreen"))
                    window->setTitle(accessibleName());
        });
    }
    QWebEngineView::childEvent(event);
}

bool WebPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        m_sinceUserClick.start();
        m_clickedLink = m_hoveredLink;
    }
    return QWebEngineView::eventFilter(watched, event);
}

void WebPanel::followLoading(const QWebEngineLoadingInfo &loading)
{
    if (loading.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    if (loading.url().scheme() == QLatin1String("data"))
        return;
    if (!samePage(loading.url(), m_fallback)) {
        setUrl(m_fallback);
        return;
    }
    // The installation is damaged; say so once and show a plain note rather than a blank panel.
    qWarning("namecard: cannot open the built-in author page %s",
        qUtf8Printable(m_fallback.toDisplayString(QUrl::PreferLocalFile)));
    setHtml(QString::fromUtf8(missingPageNote));
}

QMenu *WebPanel::createContextMenu()
{
    auto *menu = new QMenu(this);
    for (QWebEnginePage::WebAction action :
        {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload})
        menu->addAction(pageAction(action));
    menu->addSeparator();
    QAction *copy = pageAction(QWebEnginePage::Copy);
    copy->setEnabled(hasSelection());
    menu->addAction(copy);
    return menu;
}

void WebPanel::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

#include "moc_webpanel.cpp"
