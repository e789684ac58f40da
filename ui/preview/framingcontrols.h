#pragma once

#include "cardpreviewsize.h"

#include <QWidget>

class QToolButton;

namespace ui {

struct CardUnits;

// The avatar's framing in sight, over the preview frame's lower right corner: 裁剪 switches the
// avatar between stretched and cropped to fill its box, and − and + zoom a cropped picture.
// Buttons with words, reachable with Tab and named for a screen reader; they follow the card's
// document like the menus.
class FramingControls : public QWidget
{
    Q_OBJECT

public:
    explicit FramingControls(CardUnits &card);

    // How much of the preview frame's height the controls take at its foot.
    static constexpr int Height = PreviewFootHeight;

    QToolButton *cropButton() const { return m_crop; }
    QToolButton *zoomOutButton() const { return m_zoomOut; }
    QToolButton *zoomInButton() const { return m_zoomIn; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cardChanged();
    void place();

    CardUnits &m_card;
    QToolButton *m_crop = nullptr;
    QToolButton *m_zoomOut = nullptr;
    QToolButton *m_zoomIn = nullptr;
};

} // namespace ui
