#include "editbox.h"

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

void EditBox::contentChanged()
{
    if (m_eventTarget->m_handler)
        m_eventTarget->m_handler();
}

#include "moc_editbox.cpp"
