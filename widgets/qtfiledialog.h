#pragma once

#include "dialoghost.h"

#include <QStringList>

class QFileDialog;

namespace widgets {

// Sets the dialog up for the request as the program shows it: its entries, folder, file and
// the extension that a name typed without one gets. The desktop's own dialog is used wherever
// Qt's platform theme offers one (the portal in a sandbox, GTK under GNOME, KDE's under Plasma);
// where Qt's own dialog shows instead, it lists the folder in details, with the size, type
// and date columns as wide as their contents and the name taking the rest.
void setUpFileDialog(QFileDialog &dialog, const FileDialogRequest &request);

// Qt's entries for the request's filter, in order.
QStringList qtFilterEntries(const FileDialogRequest &request);
// The request's entry (counted from 0) that Qt names so; -1 when none.
int indexOfQtEntry(const QStringList &entries, const QString &chosen);

} // namespace widgets
