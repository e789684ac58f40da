/*
 * Supplies the Qt-backed dialog host and a replaceable pointer to whichever host is current. The
 * runtime helpers always go through that pointer, so installing another host redirects file
 * dialogs, message boxes and browser opening together. qtNameFilters turns a
 * "description|patterns" entry list into the ";;"-joined form that QFileDialog takes.
 */
#include "dialoghost.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace {

class QtDialogHost final : public DialogHost
{
public:
    std::optional<QString> chooseFile(const FileDialogRequest &request) override
    {
        QFileDialog dialog(request.parent);
        // Save accepts a name that does not exist yet; Open accepts only an existing file.
        dialog.setAcceptMode(request.kind == FileDialogKind::Save ? QFileDialog::AcceptSave
                                                                  : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.kind == FileDialogKind::Save ? QFileDialog::AnyFile
                                                                : QFileDialog::ExistingFile);
        // The descriptions already name their patterns; Qt would show them a second time.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        // setNameFilters wants one string per entry, so the joined Qt filter is split back apart.
        dialog.setNameFilters(runtime::qtNameFilters(request.filter).split(QStringLiteral(";;")));
        dialog.setDefaultSuffix(request.defaultExtension);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        // A rejected dialog and an accepted one with no selection both count as cancelled; only
        // the first selected file is returned.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

    void showMessage(QWidget *parent, const QString &text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
        box.exec();
    }

    bool openWebAddress(const QUrl &address) override { return QDesktopServices::openUrl(address); }
};

QtDialogHost qtHost;
// Starts at the Qt host; setDialogHost maps nullptr back to it, so this pointer is never null.
DialogHost *currentHost = &qtHost;

} // namespace

namespace runtime {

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

bool openWebAddress(const QString &address)
{
    return dialogHost().openWebAddress(QUrl(address));
}

QString qtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Takes parts two at a time: an odd trailing part with no patterns is dropped, and an empty
    // filter gives a single part and so no entries.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // For example, "Pictures|*.bmp;*.jpg" becomes "Pictures (*.bmp *.jpg)".
        entries << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns);
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace runtime
