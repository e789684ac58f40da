#include "commondialog.h"

#include "filefilters.h"

#include <QFileInfo>
#include <QWidget>

CommonDialog::CommonDialog(QWidget *window)
    : QObject(window)
    , m_window(window)
{ }

bool CommonDialog::show()
{
    const std::optional<FileDialogAnswer> chosen = widgets::dialogHost().chooseFile(
        {m_kind, m_filter, m_defaultExtension, m_fileName, m_window, m_filterIndex, m_directory});
    if (!chosen || chosen->path.isEmpty())
        return false;
    m_fileName = chosen->path;
    m_filterIndex = chosen->filterIndex;
    if (QFileInfo(m_fileName).suffix().isEmpty()) {
        QString extension;
        if (m_kind == FileDialogKind::Save)
            extension = widgets::entryExtension(m_filter, m_filterIndex);
        if (extension.isEmpty())
            extension = m_defaultExtension;
        if (!extension.isEmpty())
            m_fileName += QLatin1Char('.') + extension;
    }
    return true;
}

#include "moc_commondialog.cpp"
