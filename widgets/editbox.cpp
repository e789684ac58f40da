#include "editbox.h"

#include <algorithm>

EditBox::EditBox(QWidget *parent)
    : QLineEdit(parent)
{
    // Qt's own limit (32767) takes a tenth of a second and more to lay out.
    setMaxLength(MaxLength);
    connect(this, &QLineEdit::textChanged, this, &EditBox::contentChanged);
}

void EditBox::setContentChangedHandler(std::function<void()> handler)
{
    m_handler = std::move(handler);
}

void EditBox::routeEventsTo(EditBox *target)
{
    m_eventTarget = target ? target : this;
}

namespace {

// The box shows every control character but the tab, every line or paragraph break and the
// object mark as a blank; its text keeps them, and the card draws them otherwise.
bool shownAsBlank(QChar c)
{
    return (c.unicode() < 0x20 && c != QLatin1Char('\t')) || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator || c == QChar::ObjectReplacementCharacter;
}

// The text as the box shows it, a line break written "\r\n" one blank.
QString oneLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            continue;
        line += shownAsBlank(c) ? QChar(QLatin1Char(' ')) : c;
    }
    return line;
}

} // namespace

void EditBox::contentChanged()
{
    const QString current = text();
    if (std::any_of(current.begin(), current.end(), shownAsBlank)) {
        // Set again as the box shows it, so that the card draws the same text; that change
        // runs the handler, once.
        const int cursor = int(oneLine(current.left(cursorPosition())).size());
        setText(oneLine(current));
        setCursorPosition(cursor);
        return;
    }
    if (m_eventTarget->m_handler)
        m_eventTarget->m_handler();
}

#include "moc_editbox.cpp"
