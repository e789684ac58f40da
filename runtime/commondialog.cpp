/*
 * Shows a file dialog through the installed dialog host and, when the user accepts, keeps the
 * chosen path as the file name.
 */
#include "commondialog.h"

#include <QFileInfo>
#include <QWidget>

CommonDialog::CommonDialog(QWidget *window)
    : QObject(window)
    , m_window(window)
{ }

bool CommonDialog::show()
{
    const std::optional<QString> chosen = runtime::dialogHost().chooseFile(
        {m_kind, m_filter, m_defaultExtension, m_fileName, m_window});
    if (!chosen || chosen->isEmpty())
        return false;
    m_fileName = *chosen;
    // Only a bare name gains the extension: with "bmp", "card" becomes "card.bmp" while "card.jpg"
    // stays as it is.
    if (!m_defaultExtension.isEmpty() && QFileInfo(m_fileName).suffix().isEmpty())
        m_fileName += QLatin1Char('.') + m_defaultExtension;
    return true;
}
