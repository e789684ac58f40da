#pragma once

#include "dialoghost.h"

#include <QObject>

// What one showing of the file dialog asks: every setting given at once, so that nothing one
// caller set carries over to another's showing.
struct FileDialogSettings
{
    FileDialogKind kind = FileDialogKind::Open;
    QString filter;
    // The filter entry shown first (counted from 0).
    int filterIndex = 0;
    // Added to a name saved without extension when the chosen entry has none.
    QString defaultExtension;
    QString fileName;
    // The folder the dialog opens in when the file name names none.
    QString directory;
};

// The window's file dialog.
class CommonDialog : public QObject
{
    Q_OBJECT

public:
    explicit CommonDialog(QWidget *window);

    // Shows the dialog modally; true when the user confirmed a file, whose path is then
    // fileName(). A name saved without extension gets that of the chosen entry, or else the
    // default extension; a file chosen to open is taken as it is named.
    bool show(const FileDialogSettings &settings);

    const QString &fileName() const { return m_fileName; }
    // After a confirmed dialog, the filter entry the user chose (counted from 0).
    int filterIndex() const { return m_filterIndex; }

private:
    QWidget *m_window;
    QString m_fileName;
    int m_filterIndex = 0;
};
