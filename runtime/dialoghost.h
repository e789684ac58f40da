#pragma once

#include <QString>
#include <QUrl>
#include <optional>

class QWidget;

enum class FileDialogKind { Open = 0, Save = 1 };

// What a file dialog is asked to show.
struct FileDialogRequest
{
    FileDialogKind kind = FileDialogKind::Open;
    // Entries "description|patterns", patterns separated by ';', e.g. "图片文件(*.bmp)|*.bmp".
    QString filter;
    QString defaultExtension;
    QString fileName;
    QWidget *parent = nullptr;
};

// Everything that waits on the user or leaves the program: file dialogs, message boxes and web
// pages opened in the user's browser. The program uses Qt's own; a test installs a host that
// answers at once, so no test waits on a dialog or starts a browser.
class DialogHost
{
public:
    virtual ~DialogHost() = default;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> chooseFile(const FileDialogRequest &request) = 0;
    // Returns when the user has dismissed the box.
    virtual void showMessage(QWidget *parent, const QString &text) = 0;
    virtual bool openWebAddress(const QUrl &address) = 0;
};

namespace runtime {

DialogHost &dialogHost();
// Installs a host; nullptr goes back to Qt's dialogs. The caller keeps ownership.
void setDialogHost(DialogHost *host);

// A modal message box with the text; returns when it is dismissed.
void messageBox(QWidget *parent, const QString &text);
// Opens the address in the user's browser; false when that failed.
bool openWebAddress(const QString &address);

// Qt's filter string for an entry list such as "图片文件(*.bmp;*.jpg)|*.bmp;*.jpg".
QString qtNameFilters(const QString &filter);

} // namespace runtime
