/*
 * Wraps the dialog host's file chooser for one window and keeps the confirmed path and filter
 * entry, which the caller reads after show returns true.
 */
#include "commondialog.h"

#include "filefilters.h"

#include <QFileInfo>
#include <QWidget>

CommonDialog::CommonDialog(QWidget *window)
    : QObject(window)
    , m_window(window)
{ }

bool CommonDialog::show(const FileDialogSettings &settings)
{
    const std::optional<FileDialogAnswer> chosen = widgets::dialogHost().chooseFile(
        {settings.kind, settings.filter, settings.defaultExtension, settings.fileName, m_window,
            settings.filterIndex, settings.directory});
    if (!chosen || chosen->path.isEmpty())
        return false;
    m_fileName = chosen->path;
    m_filterIndex = chosen->filterIndex;
    // A saved name without extension gets the chosen entry's, else the default: with no entry
    // extension and a default of "png", "card" becomes "card.png"; with both empty it stays as
    // typed.
    if (settings.kind == FileDialogKind::Save && QFileInfo(m_fileName).suffix().isEmpty()) {
        QString extension = widgets::entryExtension(settings.filter, m_filterIndex);
        if (extension.isEmpty())
            extension = settings.defaultExtension;
        if (!extension.isEmpty())
            m_fileName += QLatin1Char('.') + extension;
    }
    return true;
}

#include "moc_commondialog.cpp"
