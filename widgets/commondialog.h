#pragma once

#include "dialoghost.h"

#include <QObject>

// The window's file dialog: its settings stay from one showing to the next, so whatever one
// caller sets and another does not carries over.
class CommonDialog : public QObject
{
    Q_OBJECT

public:
    explicit CommonDialog(QWidget *window);

    FileDialogKind kind() const { return m_kind; }
    void setKind(FileDialogKind kind) { m_kind = kind; }
    const QString &filter() const { return m_filter; }
    void setFilter(const QString &filter) { m_filter = filter; }
    const QString &defaultExtension() const { return m_defaultExtension; }
    void setDefaultExtension(const QString &extension) { m_defaultExtension = extension; }
    const QString &fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    // The filter entry shown first, and after a confirmed dialog the one the user chose
    // (counted from 0).
    int filterIndex() const { return m_filterIndex; }
    void setFilterIndex(int index) { m_filterIndex = index; }
    // The folder the dialog opens in when the file name names none.
    const QString &directory() const { return m_directory; }
    void setDirectory(const QString &directory) { m_directory = directory; }

    // Shows the dialog modally; true when the user confirmed a file, whose path is then
    // fileName(). A name saved without extension gets that of the chosen entry, or else the
    // default extension.
    bool show();

private:
    QWidget *m_window;
    FileDialogKind m_kind = FileDialogKind::Open;
    QString m_filter;
    QString m_defaultExtension;
    QString m_fileName;
    int m_filterIndex = 0;
    QString m_directory;
};
