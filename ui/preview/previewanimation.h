#pragma once

#include "gifplayback.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QAction;

namespace ui {

struct CardUnits;
class FrameLayer;

// Plays the card's GIF in the preview when the avatar is animated, each frame for its delay, on
// a layer over the avatar box of 显示画板: the board itself keeps the still card that copying,
// dragging and the still formats take. The frames are made off the window's thread once the card
// has rested a moment after a change; a change stops what plays at once. The preview's menu has a
// switch for it, off at start when the desktop asks for less motion. Playing is paused while the
// window is minimized.
class PreviewAnimation : public QObject
{
    Q_OBJECT

public:
    explicit PreviewAnimation(CardUnits &card);
    ~PreviewAnimation() override;

    static QString switchText();
    QAction *switchAction() const { return m_switch; }

    // After each composition of the card on 显示画板.

    bool isPlaying() const;
    // Waiting for the card to rest, or making its frames.
    bool isPreparing() const { return m_rest.isActive() || m_making > 0; }
    // The frame on screen while playing.
    int shownFrame() const { return m_frame; }
    const card::GifPlayback &playback() const { return m_playback; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Each change of the card stops the frames shown and makes new ones once it rests.
    void cardChanged();
    void stop();
    void makeFrames();
    void play(card::GifPlayback playback);
    void nextFrame();
    void scheduleFrame();
    bool windowShown() const;

    CardUnits &m_card;
    QAction *m_switch = nullptr;
    QPointer<FrameLayer> m_layer;
    QTimer m_rest;
    QTimer m_frameTimer;
    card::GifPlayback m_playback;
    int m_frame = 0;
    // Counts compositions, so that frames made for a card since changed are dropped.
    quint64 m_generation = 0;
    int m_making = 0;
};

} // namespace ui
