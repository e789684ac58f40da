/*
 * Builds the window's copy, save and choose-avatar actions, runs save and choose-avatar as clicks
 * of their buttons, and puts copy and save in the preview's right-click menu. The copy action's
 * own event filter notes whether its key fired it, so the key copies what has the focus while the
 * menu always copies the card image. The same filter, on the edit boxes, passes Ctrl+C to the
 * window when a box has no selected text.
 */
#include "cardactions.h"

#include "cardformats.h"
#include "cardunits.h"
#include "clipboard.h"
#include "drawingboard.h"
#include "editbox.h"
#include "stillwriters.h"
#include "webviewfactory.h"
#include "webviewmodule.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <utility>

namespace ui {

namespace {

QString withKey(const QString &text, const QAction *action)
{
    // Adds the action's shortcut in the platform's own spelling, so each button's tooltip names
    // its key.
    return QStringLiteral("%1 (%2)").arg(
        text, action->shortcut().toString(QKeySequence::NativeText));
}

} // namespace

CardActions::CardActions(
    QWidget *window, CardUnits &card, QPushButton *saveButton, QPushButton *avatarButton)
    : QObject(window)
    , m_card(card)
    , m_saveButton(saveButton)
{
    setObjectName(QStringLiteral("cardActions"));
    m_copy = new QAction(QStringLiteral("复制名片"), window);
    m_copy->setObjectName(QStringLiteral("copyCardAction"));
    m_copy->setShortcut(QKeySequence::Copy);
    connect(m_copy, &QAction::triggered, this, [this] {
        // The preview's menu always means the card; only the key follows the focus.
        const bool byKey = std::exchange(m_copyByKey, false);
        if (byKey)
            copyCard();
        else
            copyCardImage();
    });
    // The filter sees the Shortcut event before triggered is emitted, which is what sets
    // m_copyByKey.
    m_copy->installEventFilter(this);

    m_save = new QAction(QStringLiteral("保存名片…"), window);
    m_save->setObjectName(QStringLiteral("saveCardAction"));
    m_save->setShortcut(QKeySequence::Save);
    // Saving goes through the button's click so both paths run one handler; a click on the
    // disabled button during showSaving does nothing.
    connect(m_save, &QAction::triggered, saveButton, &QPushButton::click);

    m_chooseAvatar = new QAction(QStringLiteral("选择个性头像…"), window);
    m_chooseAvatar->setObjectName(QStringLiteral("chooseAvatarAction"));
    m_chooseAvatar->setShortcut(QKeySequence::Open);
    connect(m_chooseAvatar, &QAction::triggered, avatarButton, &QPushButton::click);

    window->addActions({m_copy, m_save, m_chooseAvatar});
    saveButton->setToolTip(withKey(QStringLiteral("保存名片"), m_save));
    avatarButton->setToolTip(withKey(QStringLiteral("选择个性头像"), m_chooseAvatar));

    // The preview's menu; a right click on the card inside it reaches the frame as well.
    card.画板1->addActions({m_copy, m_save});
    card.画板1->setContextMenuPolicy(Qt::ActionsContextMenu);

    // An edit box claims Ctrl+C for itself even with nothing selected; it keeps it only then.
    for (EditBox *box : card.textLineBoxes())
        box->installEventFilter(this);
    card.编辑框5->installEventFilter(this);
}

void CardActions::copyCard()
{
    // A page claims Ctrl+C only inside its input fields; a selection in the page's text is
    // copied here, since the window's shortcut comes first.
    if (WebView *view = webViewHolding(QApplication::focusWidget()); view && view->copySelection())
        return;
    copyCardImage();
}

void CardActions::copyCardImage()
{
    // With no preview, or a hidden one, the clipboard is left as it was.
    if (!m_card.显示画板 || m_card.显示画板->isHidden())
        return;
    const QImage shown = m_card.显示画板->image();
    widgets::copyImageToClipboard(
        shown, card::formats::mimeTypeOf(card::CardFormat::Png), imaging::encodePng(shown));
}

void CardActions::showSaving(bool working)
{
    m_save->setEnabled(!working);
    m_saveButton->setEnabled(!working);
    if (working) {
        // The label is kept only on the way in; the empty check keeps showSaving(false) without an
        // earlier true from blanking the button.
        m_saveButtonText = m_saveButton->text();
        m_saveButton->setText(QStringLiteral("正在保存…"));
    } else if (!m_saveButtonText.isEmpty()) {
        m_saveButton->setText(m_saveButtonText);
    }
    m_saveButton->setAccessibleDescription(working ? QStringLiteral("正在保存名片") : QString());
}

bool CardActions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_copy) {
        if (event->type() == QEvent::Shortcut)
            m_copyByKey = true;
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Every watched object other than m_copy is one of the edit boxes filtered in the
        // constructor, which makes this cast hold.
        auto *box = static_cast<EditBox *>(watched);
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)
            && !box->hasSelectedText()) {
            // Ignoring the override and returning true leaves Ctrl+C to the window's shortcut
            // instead of the box.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui

#include "moc_cardactions.cpp"
