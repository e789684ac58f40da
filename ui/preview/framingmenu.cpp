/*
 * Builds an avatar framing submenu and a shrink-lines toggle and adds both to the preview frame's
 * and the window's actions. Choosing in the menu writes a new framing or shrink setting into the
 * card document; the document's changed signal runs update, which sets every check from the
 * document. The fit choices and the corner choices form two exclusive groups, and choose reads the
 * checks of both to build the framing whole.
 */
#include "framingmenu.h"

#include "cardunits.h"
#include "drawingboard.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace ui {

FramingMenu::FramingMenu(QWidget *window, CardUnits &card)
    : QObject(card.画板1)
    , m_card(card)
{
    setObjectName(QStringLiteral("framingMenu"));
    // Owned by the preview frame: it outlives every menu that shows it.
    m_avatarMenu = new QMenu(QStringLiteral("头像取景"), card.画板1);
    m_avatarMenu->setObjectName(QStringLiteral("avatarFramingMenu"));
    m_avatarMenu->menuAction()->setObjectName(QStringLiteral("avatarFramingMenuAction"));

    // QActionGroup is exclusive by default, so checking Crop unchecks Stretch.
    auto *fit = new QActionGroup(this);
    m_stretch = addChoice(fit, QStringLiteral("拉伸填满"), "stretchAvatarAction");
    m_crop
        = addChoice(fit, QStringLiteral("裁剪填满（保持比例，可拖动和缩放）"), "cropAvatarAction");
    m_avatarMenu->addSeparator();
    auto *corners = new QActionGroup(this);
    m_square = addChoice(corners, QStringLiteral("直角"), "squareCornersAction");
    m_rounded = addChoice(corners, QStringLiteral("圆角"), "roundedCornersAction");
    m_circle = addChoice(corners, QStringLiteral("圆形"), "circleAvatarAction");
    m_avatarMenu->addSeparator();
    m_reset = m_avatarMenu->addAction(QStringLiteral("头像位置复原"));
    m_reset->setObjectName(QStringLiteral("resetFramingAction"));
    // Fit and corners are kept; zoom and pan go back to those of a default-built framing.
    connect(m_reset, &QAction::triggered, this, [this] {
        card::AvatarFraming framing = m_card.document.framing();
        const card::AvatarFraming whole;
        framing.zoom = whole.zoom;
        framing.pan = whole.pan;
        m_card.document.setFraming(framing);
    });

    // Owned by the preview frame like the submenu, not by this object.
    m_shrink = new QAction(QStringLiteral("缩小过长的行"), card.画板1);
    m_shrink->setObjectName(QStringLiteral("shrinkLinesAction"));
    m_shrink->setCheckable(true);
    m_shrink->setToolTip(QStringLiteral("超出名片右边缘的行用小一些的字写下，最小 9 像素"));
    // toggled also fires when update calls setChecked, so the document is then handed the value it
    // already holds.
    connect(
        m_shrink, &QAction::toggled, this, [this](bool on) { m_card.document.setShrinkToFit(on); });

    // After the commands of the preview's menu and of the window's.
    for (QWidget *host : {static_cast<QWidget *>(card.画板1), window}) {
        // The window may be null; the preview frame still gets the actions.
        if (!host)
            continue;
        // Each host gets its own separator, parented to it.
        auto *separator = new QAction(host);
        separator->setSeparator(true);
        host->addActions({separator, m_avatarMenu->menuAction(), m_shrink});
    }
    connect(&card.document, &CardDocument::changed, this, &FramingMenu::update);
    // Sets the checks from the framing already loaded.
    update();
}

QAction *FramingMenu::addChoice(QActionGroup *group, const QString &text, const char *name)
{
    QAction *action = m_avatarMenu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    group->addAction(action);
    // triggered fires only on the user's choice, not when update sets checks, so update does not
    // call choose.
    connect(action, &QAction::triggered, this, &FramingMenu::choose);
    return action;
}

void FramingMenu::choose()
{
    card::AvatarFraming framing = m_card.document.framing();
    // A corner choice rewrites the fit too, from m_crop's check, which update keeps equal to the
    // document's fit.
    framing.fit = m_crop->isChecked() ? card::AvatarFit::Crop : card::AvatarFit::Stretch;
    framing.corners = m_circle->isChecked() ? card::AvatarCorners::Circle
        : m_rounded->isChecked()            ? card::AvatarCorners::Rounded
                                            : card::AvatarCorners::Square;
    m_card.document.setFraming(framing);
}

void FramingMenu::update()
{
    const card::AvatarFraming &framing = m_card.document.framing();
    m_stretch->setChecked(framing.fit == card::AvatarFit::Stretch);
    m_crop->setChecked(framing.fit == card::AvatarFit::Crop);
    m_square->setChecked(framing.corners == card::AvatarCorners::Square);
    m_rounded->setChecked(framing.corners == card::AvatarCorners::Rounded);
    m_circle->setChecked(framing.corners == card::AvatarCorners::Circle);
    // Reset is offered under the same condition as the zoom buttons: only in crop mode.
    m_reset->setEnabled(framing.fit == card::AvatarFit::Crop);
    m_shrink->setChecked(m_card.document.shrinkToFit());
}

} // namespace ui

#include "moc_framingmenu.cpp"
