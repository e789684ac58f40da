/*
 * Gives Qt's accessibility interfaces for this folder's own units. A factory matches the class
 * name Qt passes and wraps the object in a link, static text, graphic or combo box interface, and
 * returns null for any other class so that Qt keeps its own. Each interface reads its widget back
 * through widget() and keeps no state of its own. The factory is installed once, from the units'
 * constructors.
 */
#include "accessibility.h"

#include "choicebox.h"
#include "drawingboard.h"
#include "hyperlinkbox.h"
#include "label.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>

namespace {

class LinkAccessible final : public QAccessibleWidget
{
public:
    explicit LinkAccessible(HyperlinkBox *link)
        : QAccessibleWidget(link, QAccessible::Link)
    { }

    // A name or description set on the widget wins; without one, the caption names the link and
    // its target describes it.
    QString text(QAccessible::Text kind) const override
    {
        auto *link = static_cast<HyperlinkBox *>(widget());
        if (kind == QAccessible::Name && link->accessibleName().isEmpty())
            return link->caption();
        if (kind == QAccessible::Description && link->accessibleDescription().isEmpty())
            return link->target();
        return QAccessibleWidget::text(kind);
    }

    // Press opens the link through doAction; set focus is left to the base class.
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }

    void doAction(const QString &action) override
    {
        if (action == pressAction())
            static_cast<HyperlinkBox *>(widget())->open();
        else
            QAccessibleWidget::doAction(action);
    }
};

class LabelAccessible final : public QAccessibleWidget
{
public:
    explicit LabelAccessible(Label *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    { }

    QString text(QAccessible::Text kind) const override
    {
        auto *label = static_cast<Label *>(widget());
        // With no name set, the label's lines name it, joined by single spaces after the empty
        // lines are dropped, so lines "A", "" and "B" read "A B" and not "A  B".
        if (kind == QAccessible::Name && label->accessibleName().isEmpty()) {
            QStringList lines = label->lines();
            lines.removeAll(QString());
            return lines.join(QLatin1Char(' '));
        }
        return QAccessibleWidget::text(kind);
    }
};

// The card shown inside the preview frame is a board of its own; to a reader the frame and the
// card are one picture, which the frame's name and description tell.
class BoardAccessible final : public QAccessibleWidget
{
public:
    explicit BoardAccessible(DrawingBoard *board)
        : QAccessibleWidget(board, QAccessible::Graphic)
    { }

    // Reporting no children hides any inner board, so a reader meets the board and the card in it
    // as one graphic.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
};

// Qt's own combo box interface with the name the widget is given: the drop-down list as its one
// child, the current item as its value, and opening the list as its action.
class ChoiceAccessible final : public QAccessibleWidget
{
public:
    explicit ChoiceAccessible(ChoiceBox *box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    { }

    ChoiceBox *box() const { return static_cast<ChoiceBox *>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        // The current item is the value; the name stays what the base class gives, the widget's
        // own.
        if (kind == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(kind);
    }

    // The drop-down view is the one child only while the box has a view; child and indexOfChild
    // both match it by object.
    int childCount() const override { return box()->view() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && box()->view() ? QAccessible::queryAccessibleInterface(box()->view())
                                           : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == box()->view() ? 0 : -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Expanded and collapsed follow whether the drop-down view is visible, so a reader can
        // tell whether the list is open.
        state.expandable = true;
        const bool open = box()->view() && box()->view()->isVisible();
        state.expanded = open;
        state.collapsed = !open;
        return state;
    }

    QStringList actionNames() const override
    {
        return {showMenuAction(), pressAction(), setFocusAction()};
    }

    void doAction(const QString &action) override
    {
        // Both show-menu and press toggle the list: they hide it when it is open and show it
        // otherwise.
        if (action == showMenuAction() || action == pressAction()) {
            if (box()->view() && box()->view()->isVisible())
                box()->hidePopup();
            else
                box()->showPopup();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }
};

// Returns a new interface for the four unit classes and null for any other class.
QAccessibleInterface *accessibleUnit(const QString &className, QObject *object)
{
    if (className == QLatin1String("HyperlinkBox"))
        return new LinkAccessible(static_cast<HyperlinkBox *>(object));
    if (className == QLatin1String("ChoiceBox"))
        return new ChoiceAccessible(static_cast<ChoiceBox *>(object));
    if (className == QLatin1String("Label"))
        return new LabelAccessible(static_cast<Label *>(object));
    if (className == QLatin1String("DrawingBoard"))
        return new BoardAccessible(static_cast<DrawingBoard *>(object));
    return nullptr;
}

} // namespace

namespace widgets {

void installAccessibleUnits()
{
    // The static's initialiser runs only once, so the factory is installed once however many units
    // are made.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleUnit);
        return true;
    }();
    (void)installed;
}

} // namespace widgets
