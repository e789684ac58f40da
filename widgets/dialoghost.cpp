#include "dialoghost.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <algorithm>

namespace {

// Qt names the chosen entry with or without its patterns, depending on how it shows them.
int indexOfFilter(const QStringList &filters, const QString &chosen)
{
    for (qsizetype i = 0; i < filters.size(); ++i) {
        if (filters.at(i) == chosen || filters.at(i).startsWith(chosen + QStringLiteral(" (")))
            return int(i);
    }
    return -1;
}

class QtDialogHost final : public DialogHost
{
public:
    std::optional<FileDialogAnswer> chooseFile(const FileDialogRequest &request) override
    {
        QFileDialog dialog(request.parent);
        const bool saving = request.kind == FileDialogKind::Save;
        dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The descriptions already name their patterns; Qt would show them a second time.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        const QStringList filters
            = widgets::qtNameFilters(request.filter).split(QStringLiteral(";;"));
        dialog.setNameFilters(filters);
        if (!request.directory.isEmpty())
            dialog.setDirectory(request.directory);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        if (request.filterIndex > 0 && request.filterIndex < filters.size())
            dialog.selectNameFilter(filters.at(request.filterIndex));

        // A name typed without extension gets the chosen entry's.
        auto suffixFor = [&](const QString &qtFilter) {
            const QString extension
                = widgets::entryExtension(request.filter, indexOfFilter(filters, qtFilter));
            return extension.isEmpty() ? request.defaultExtension : extension;
        };
        dialog.setDefaultSuffix(
            saving ? suffixFor(dialog.selectedNameFilter()) : request.defaultExtension);
        if (saving) {
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                [&](const QString &qtFilter) { dialog.setDefaultSuffix(suffixFor(qtFilter)); });
        }

        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return FileDialogAnswer {dialog.selectedFiles().constFirst(),
            std::max(0, indexOfFilter(filters, dialog.selectedNameFilter()))};
    }

    void showMessage(QWidget *parent, const QString &text) override
    {
        QMessageBox box(
            QMessageBox::NoIcon, QStringLiteral("映笺坊"), text, QMessageBox::Ok, parent);
        box.exec();
    }

    bool openWebAddress(const QUrl &address) override { return QDesktopServices::openUrl(address); }
};

QtDialogHost qtHost;
DialogHost *currentHost = &qtHost;

} // namespace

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

bool openWebAddress(const QString &address)
{
    return dialogHost().openWebAddress(QUrl(address));
}

QString qtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns);
    }
    return entries.join(QStringLiteral(";;"));
}

QList<QStringList> filterPatterns(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QList<QStringList> patterns;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        patterns << parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return patterns;
}

QString entryExtension(const QString &filter, int index)
{
    const QList<QStringList> patterns = filterPatterns(filter);
    if (index < 0 || index >= patterns.size() || patterns.at(index).isEmpty())
        return {};
    const QString &first = patterns.at(index).constFirst();
    if (!first.startsWith(QStringLiteral("*.")) || first.size() < 3
        || first.indexOf(QLatin1Char('*'), 1) >= 0 || first.contains(QLatin1Char('?')))
        return {};
    return first.mid(2);
}

} // namespace widgets
