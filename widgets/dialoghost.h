#pragma once

#include <QList>
#include <QString>
#include <QStringList>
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
    // The entry shown first, counted from 0.
    int filterIndex = 0;
    // Where the dialog opens when fileName names no folder of its own; empty leaves it to Qt.
    QString directory;
};

// What the user confirmed: the path and the filter entry chosen, counted from 0.
struct FileDialogAnswer
{
    QString path;
    int filterIndex = 0;
};

// Everything that waits on the user or leaves the program: file dialogs, message boxes and web
// pages opened in the user's browser. The program uses Qt's own; a test installs a host that
// answers at once, so no test waits on a dialog or starts a browser.
class DialogHost
{
public:
    virtual ~DialogHost() = default;
    // The chosen path and filter entry, or nothing when the user cancelled.
    virtual std::optional<FileDialogAnswer> chooseFile(const FileDialogRequest &request) = 0;
    // Returns when the user has dismissed the box.
    virtual void showMessage(QWidget *parent, const QString &text) = 0;
    virtual bool openWebAddress(const QUrl &address) = 0;
    // A yes-or-no question; true when the user said yes. Qt's message box unless a host answers.
    virtual bool confirm(QWidget *parent, const QString &question);
    // A line of text, starting from text; nothing when the user cancelled. Qt's input dialog
    // unless a host answers.
    virtual std::optional<QString> askText(
        QWidget *parent, const QString &label, const QString &text);
};

namespace widgets {

DialogHost &dialogHost();
// Installs a host; nullptr goes back to Qt's dialogs. The caller keeps ownership.
void setDialogHost(DialogHost *host);

// A modal message box with the text; returns when it is dismissed.
void messageBox(QWidget *parent, const QString &text);
// A yes-or-no question in a modal box; true for yes.
bool confirm(QWidget *parent, const QString &question);
// A line of text asked in a modal box; nothing when cancelled.
std::optional<QString> askText(QWidget *parent, const QString &label, const QString &text);
// Opens the address in the user's browser; false when that failed.
bool openWebAddress(const QString &address);

} // namespace widgets
