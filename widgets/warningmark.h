#pragma once

class QAction;
class QLineEdit;
class QString;

namespace widgets {

// Shows the mark as a warning sign at the box's end, with the text as its tooltip; the mark stays
// its owner's, and showing it again only changes the text. The sign is looked up in the
// desktop's icon theme, which takes a while: once a mark, when it first shows.
void showWarningMark(QLineEdit *box, QAction *mark, const QString &text);

} // namespace widgets
