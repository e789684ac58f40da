#include "previewaccess.h"

#include "cardunits.h"
#include "composition.h"
#include "drawingboard.h"
#include "editbox.h"
#include "templates.h"

#include <QAccessible>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>

namespace ui {

PreviewAccess::PreviewAccess(CardUnits &card)
    : QObject(card.画板1)
    , m_card(card)
{
    setObjectName(QStringLiteral("previewAccess"));
    DrawingBoard *preview = card.画板1;
    preview->setAccessibleName(previewName());
    preview->setToolTip(QStringLiteral(
        "名片预览：Ctrl+C 复制名片，Ctrl+S 保存名片；右键、菜单键或 Shift+F10 打开菜单；"
        "按住拖动可把名片拖到文件夹或聊天窗口"));
    preview->installEventFilter(this);
    connect(&card.document, &CardDocument::changed, this, &PreviewAccess::cardChanged);
}

QString PreviewAccess::previewName()
{
    return QStringLiteral("名片预览");
}

QString PreviewAccess::describe(const CardUnits &card)
{
    QStringList parts;
    const CardDocument &document = card.document;
    if (document.templatePosition() > 0)
        parts
            << QStringLiteral("名片模版：%1").arg(card::templateTitle(document.templatePosition()));
    // The lines as the card writes them: the line's caption, then its text; blank ones are
    // not on the card.
    for (const auto &[index, text] : card::writtenLines(document.lines()))
        parts << QStringLiteral("%1：%2").arg(card::lineCaption(index), text);
    const QString avatar = avatarPathIn(card);
    if (showsOpenedAvatar(card))
        parts << QStringLiteral("头像：打开的名片上的头像");
    else
        parts << (QFileInfo(avatar).isFile()
                ? QStringLiteral("头像：%1").arg(QFileInfo(avatar).fileName())
                : QStringLiteral("头像：内置头像"));
    return parts.join(QStringLiteral("；"));
}

void PreviewAccess::cardBoardsMade()
{
    m_card.画板1->setFocusPolicy(Qt::TabFocus);
}

void PreviewAccess::cardChanged()
{
    // Setting the description tells a listening screen reader that it changed.
    m_card.画板1->setAccessibleDescription(describe(m_card));
}

QMenu *PreviewAccess::openMenu() const
{
    auto *menu = m_card.画板1->findChild<QMenu *>(QStringLiteral("previewMenu"));
    return menu && menu->isVisible() ? menu : nullptr;
}

bool PreviewAccess::eventFilter(QObject *, QEvent *event)
{
    DrawingBoard *preview = m_card.画板1;
    const QPoint centre = m_card.显示画板 && m_card.显示画板->isVisible()
        ? m_card.显示画板->geometry().center()
        : preview->rect().center();
    if (event->type() == QEvent::ContextMenu) {
        // The Menu key arrives as a context-menu event at the mouse pointer, wherever that is;
        // the menu opens on the card instead.
        if (static_cast<QContextMenuEvent *>(event)->reason() != QContextMenuEvent::Keyboard)
            return false;
        openMenuAt(preview->mapToGlobal(centre));
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            openMenuAt(preview->mapToGlobal(centre));
            return true;
        }
    }
    return false;
}

void PreviewAccess::openMenuAt(const QPoint &position)
{
    // Not modal, as the right-click menu: it closes when an item is chosen or on Escape.
    auto *menu = new QMenu(m_card.画板1);
    menu->setObjectName(QStringLiteral("previewMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(m_card.画板1->actions());
    menu->popup(position);
    if (!menu->actions().isEmpty())
        menu->setActiveAction(menu->actions().constFirst());
}

} // namespace ui

#include "moc_previewaccess.cpp"
