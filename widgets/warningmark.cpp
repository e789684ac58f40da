#include "warningmark.h"

#include <QAction>
#include <QLineEdit>
#include <QStyle>

namespace widgets {

void showWarningMark(QLineEdit *box, QAction *mark, const QString &text)
{
    // The text names the mark for a screen reader as well.
    mark->setText(text);
    mark->setToolTip(text);
    if (mark->icon().isNull())
        mark->setIcon(box->style()->standardIcon(QStyle::SP_MessageBoxWarning));
    if (!box->actions().contains(mark))
        box->addAction(mark, QLineEdit::TrailingPosition);
}

} // namespace widgets
