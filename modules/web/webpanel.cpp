#include "webpanel.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

// Pages' console messages are of use to their authors only; Qt would print them on stderr.
class QuietPage final : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptConsoleMessage(
        JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override
    { }
};

// Shown only when even the page that ships with the program cannot be read.
const char missingPageNote[] = R"(<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8">
<title>映笺坊</title></head><body style="font-family:sans-serif;color:#444;margin:16px">
<h3>映笺坊</h3><p>作者页面暂时无法打开。</p></body></html>)";

bool samePage(const QUrl &a, const QUrl &b)
{
    return a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment);
}

} // namespace

WebPanel::WebPanel(QWidget *parent, const QUrl &startPage, const QUrl &fallbackPage)
    : QWebEngineView(parent)
    , m_fallback(fallbackPage)
{
    auto *page = new QuietPage(QWebEngineProfile::defaultProfile(), this);
    page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    page->action(QWebEnginePage::Back)->setText(QStringLiteral("后退"));
    page->action(QWebEnginePage::Forward)->setText(QStringLiteral("前进"));
    page->action(QWebEnginePage::Reload)->setText(QStringLiteral("重新加载"));
    page->action(QWebEnginePage::Copy)->setText(QStringLiteral("复制"));
    connect(page, &QWebEnginePage::loadingChanged, this, &WebPanel::followLoading);
    setPage(page);
    setUrl(startPage);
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
