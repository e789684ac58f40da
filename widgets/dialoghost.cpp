/*
 * Routes every dialog and browser call through one replaceable host. The widgets functions forward
 * to the current host, which starts as the built-in one on Qt's dialogs and goes back to it when
 * null is installed. Confirm and askText have Qt implementations on the base class, so a host
 * overrides only what it needs.
 */
#include "dialoghost.h"

#include "qtfiledialog.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>
#include <algorithm>

namespace {

class QtDialogHost final : public DialogHost
{
public:
    std::optional<FileDialogAnswer> chooseFile(const FileDialogRequest &request) override
    {
        QFileDialog dialog(request.parent);
        widgets::setUpFileDialog(dialog, request);
        // A cancel and an accepted dialog with no file selected both give no answer.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        // The first selected file is the path; the chosen name filter is looked up among the
        // entries built from the request, and a result below zero becomes entry 0.
        return FileDialogAnswer {dialog.selectedFiles().constFirst(),
            std::max(0,
                widgets::indexOfQtEntry(
                    widgets::qtFilterEntries(request), dialog.selectedNameFilter()))};
    }

    void showMessage(QWidget *parent, const QString &text) override
    {
        QMessageBox box(
            QMessageBox::NoIcon, QStringLiteral("映笺坊"), text, QMessageBox::Ok, parent);
        // Messages quote file names and what a card file says of itself: never markup.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    bool openWebAddress(const QUrl &address) override { return QDesktopServices::openUrl(address); }
};

QtDialogHost qtHost;
DialogHost *currentHost = &qtHost;

} // namespace

bool DialogHost::confirm(QWidget *parent, const QString &question)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("映笺坊"), question,
        QMessageBox::Yes | QMessageBox::No, parent);
    // A question names a template or a file, which a file may have chosen: never markup.
    box.setTextFormat(Qt::PlainText);
    // No is the default button, so pressing Enter declines.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> DialogHost::askText(
    QWidget *parent, const QString &label, const QString &text)
{
    bool accepted = false;
    const QString answer = QInputDialog::getText(
        parent, QStringLiteral("映笺坊"), label, QLineEdit::Normal, text, &accepted);
    // A cancelled dialog gives nothing, while an accepted empty line gives an empty string.
    if (!accepted)
        return std::nullopt;
    return answer;
}

namespace widgets {

DialogHost &dialogHost()
{
    return *currentHost;
}

void setDialogHost(DialogHost *host)
{
    currentHost = host ? host : &qtHost;
}

void messageBox(QWidget *parent, const QString &text)
{
    dialogHost().showMessage(parent, text);
}

bool confirm(QWidget *parent, const QString &question)
{
    return dialogHost().confirm(parent, question);
}

std::optional<QString> askText(QWidget *parent, const QString &label, const QString &text)
{
    return dialogHost().askText(parent, label, text);
}

bool openWebAddress(const QString &address)
{
    return dialogHost().openWebAddress(QUrl(address));
}

} // namespace widgets
