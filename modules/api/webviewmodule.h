#pragma once

class QString;
class QUrl;
class QWidget;

// The web view beside the card, as the window uses it: a widget to place, and the page's
// selected text for the window's Ctrl+C (the window's shortcut comes before the page's own).
class WebView
{
public:
    // The view itself; its parent widget owns it, and this interface with it.
    virtual QWidget *widget() = 0;
    // The text selected in the page; empty when nothing is.
    virtual QString selectedText() const = 0;
    // Puts the page's selected text on the clipboard; false, leaving the clipboard as it was,
    // when nothing is selected.
    virtual bool copySelection() = 0;

protected:
    // Deleted only with its widget.
    virtual ~WebView() = default;
};

// The interface of the web view's module, given through its entry (moduleentry.h).
struct WebViewModule
{
    static constexpr char Module[] = "namecard_web";
    static constexpr char Kind[] = "web view";

    // Opens an address in the user's browser; false when that failed.
    using AddressOpener = bool (*)(const QUrl &address);

    // A web view opening `startPage`, owned by `parent`; a page that fails to load gives way to
    // `fallbackPage`. A web link elsewhere that the user clicks is handed to `openOutside`.
    WebView *(*create)(QWidget *parent, const QString &startPage, const QUrl &fallbackPage,
        AddressOpener openOutside);
};
