/*
 * Shows three buttons that edit the avatar framing in the card document and mirror it back. Each
 * click builds a new framing and hands it to setFraming; the document's changed signal then runs
 * cardChanged, which sets the crop check and enables the zoom buttons. The row is a sibling of the
 * preview frame, and an event filter on the frame reruns place on every resize, so the row stays
 * at the foot of the frame's visible part, on the right.
 */
#include "framingcontrols.h"

#include "avatarframing.h"
#include "cardunits.h"
#include "drawingboard.h"
#include "previewframing.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

namespace ui {

using card::AvatarFit;
using card::AvatarFraming;
using card::MaxAvatarZoom;
using card::MinAvatarZoom;
using card::zoomedFraming;

namespace {

QToolButton *makeButton(QWidget *parent, const QString &text, const QString &name,
    const QString &tip, const char *objectName)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setAccessibleName(name);
    button->setToolTip(tip);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAutoRaise(false);
    // TabFocus lets the keyboard reach the buttons while a mouse click leaves the focus where it
    // was.
    button->setFocusPolicy(Qt::TabFocus);
    button->setFixedHeight(FramingControls::Height);
    return button;
}

} // namespace

FramingControls::FramingControls(CardUnits &card)
    // Beside the preview frame rather than inside it, so that the frame keeps its own place in
    // the focus order with the controls after it.
    : QWidget(card.画板1->parentWidget())
    , m_card(card)
{
    setObjectName(QStringLiteral("framingControls"));
    m_crop = makeButton(this, QStringLiteral("裁剪"), QStringLiteral("裁剪填满"),
        QStringLiteral("头像保持比例裁剪填满头像框，可在头像上拖动、缩放；再按一次回到拉伸填满"),
        "cropToggle");
    m_crop->setCheckable(true);
    m_zoomOut = makeButton(this, QStringLiteral("−"), QStringLiteral("缩小头像"),
        QStringLiteral("缩小头像 (−)"), "zoomOut");
    m_zoomIn = makeButton(this, QStringLiteral("+"), QStringLiteral("放大头像"),
        QStringLiteral("放大头像 (+)"), "zoomIn");
    // Square buttons: width and height are both Height.
    m_zoomOut->setFixedWidth(Height);
    m_zoomIn->setFixedWidth(Height);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(m_crop);
    row->addWidget(m_zoomOut);
    row->addWidget(m_zoomIn);

    // clicked carries the new checked state; only the fit changes, and zoom, pan and corners are
    // kept.
    connect(m_crop, &QToolButton::clicked, this, [this](bool crop) {
        AvatarFraming framing = m_card.document.framing();
        framing.fit = crop ? AvatarFit::Crop : AvatarFit::Stretch;
        m_card.document.setFraming(framing);
    });
    connect(m_zoomOut, &QToolButton::clicked, this, [this] {
        m_card.document.setFraming(
            zoomedFraming(m_card.document.framing(), 1 / PreviewFraming::ZoomStep));
    });
    connect(m_zoomIn, &QToolButton::clicked, this, [this] {
        m_card.document.setFraming(
            zoomedFraming(m_card.document.framing(), PreviewFraming::ZoomStep));
    });
    connect(&card.document, &CardDocument::changed, this, &FramingControls::cardChanged);
    card.画板1->installEventFilter(this);
    // Run once here so the buttons match the framing the document already holds, before any
    // change.
    cardChanged();
    place();
}

void FramingControls::cardChanged()
{
    const AvatarFraming &framing = m_card.document.framing();
    const bool cropping = framing.fit == AvatarFit::Crop;
    m_crop->setChecked(cropping);
    // Zoom is offered only while cropping, and each way only while the zoom lies strictly inside
    // the limits: at MaxAvatarZoom + is disabled.
    m_zoomOut->setEnabled(cropping && framing.zoom > MinAvatarZoom);
    m_zoomIn->setEnabled(cropping && framing.zoom < MaxAvatarZoom);
}

void FramingControls::place()
{
    adjustSize();
    const QRect frame = m_card.画板1->geometry();
    // In the part of the frame that is seen, at its foot on the right, above the frame.
    const int height = m_card.previewRoom.isEmpty()
        ? frame.height()
        : std::min(frame.height(), m_card.previewRoom.height());
    // Bottom right within the seen height: with the frame at x 10 to 309, top 20, height 200, a
    // preview room 150 high and a row 80 by 20, the row goes to x 230, y 150; an empty preview
    // room uses the frame's full height.
    move(frame.right() + 1 - width(), frame.top() + height - this->height());
    // A sibling of the frame, so it is raised to stay drawn over it.
    raise();
}

bool FramingControls::eventFilter(QObject *, QEvent *event)
{
    // Returns false so the frame still handles its own resize.
    if (event->type() == QEvent::Resize)
        place();
    return false;
}

} // namespace ui

#include "moc_framingcontrols.cpp"
