#include "previewanimation.h"

#include "cardunits.h"
#include "drawingboard.h"
#include "export.h"
#include "reducedmotion.h"

#include <QAction>
#include <QEvent>
#include <QFutureWatcher>
#include <QPainter>
#include <QPromise>
#include <QThreadPool>

namespace ui {

namespace {

// How long the card must stay unchanged before its frames are made: typing or dragging
// recomposes it many times a second, and each set of frames reads the avatar's file again.
constexpr int RestMs = 300;

} // namespace

// The avatar box of the frame on screen, over the box on 显示画板; the card around it is the
// still card, whose template colours the GIF keeps all but exactly. It takes no input and no
// focus: the board under it gets the clicks, drags and menus.
class FrameLayer : public QWidget
{
public:
    FrameLayer(QWidget *board, const PreviewAnimation &animation)
        : QWidget(board)
        , m_animation(animation)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("avatarAnimation"));
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const card::GifPlayback &playback = m_animation.playback();
        const auto frame = std::size_t(m_animation.shownFrame());
        if (frame < playback.boxFrames.size())
            QPainter(this).drawImage(0, 0, playback.boxFrames[frame]);
    }

private:
    const PreviewAnimation &m_animation;
};

PreviewAnimation::PreviewAnimation(CardUnits &card)
    : QObject(card.画板1)
    , m_card(card)
{
    setObjectName(QStringLiteral("previewAnimation"));
    m_switch = new QAction(switchText(), this);
    m_switch->setObjectName(QStringLiteral("avatarAnimationSwitch"));
    m_switch->setCheckable(true);
    m_switch->setChecked(!widgets::desktopReducesMotion());
    m_switch->setToolTip(QStringLiteral("在预览中播放动画头像，与保存的 GIF 名片相同"));
    connect(m_switch, &QAction::toggled, this, [this](bool on) {
        // Frames being made when it was switched off are not played.
        ++m_generation;
        stop();
        if (on)
            makeFrames();
    });
    // In the preview's menu.
    card.画板1->addAction(m_switch);

    m_rest.setSingleShot(true);
    m_rest.setInterval(RestMs);
    connect(&m_rest, &QTimer::timeout, this, &PreviewAnimation::makeFrames);
    m_frameTimer.setSingleShot(true);
    // The GIF's delays are in hundredths: a coarse timer would stretch them.
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &PreviewAnimation::nextFrame);
    card.画板1->window()->installEventFilter(this);
    connect(&card.document, &CardDocument::changed, this, &PreviewAnimation::cardChanged);
}

PreviewAnimation::~PreviewAnimation() = default;

QString PreviewAnimation::switchText()
{
    return QStringLiteral("播放头像动画");
}

bool PreviewAnimation::isPlaying() const
{
    return m_layer && m_layer->isVisible() && m_playback.isAnimated();
}

void PreviewAnimation::cardChanged()
{
    ++m_generation;
    stop();
    if (m_switch->isChecked())
        m_rest.start();
}

void PreviewAnimation::stop()
{
    m_rest.stop();
    m_frameTimer.stop();
    if (m_layer)
        m_layer->hide();
    m_playback = {};
    m_frame = 0;
}

void PreviewAnimation::makeFrames()
{
    if (!m_switch->isChecked() || !m_card.显示画板 || m_card.显示画板->isHidden())
        return;
    // Taken here, on the window's thread: one composition without the avatar.
    const card::AnimatedCardSource source = animatedCardSource(m_card);
    const quint64 generation = m_generation;
    auto promise = std::make_shared<QPromise<card::GifPlayback>>();
    auto *watcher = new QFutureWatcher<card::GifPlayback>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        --m_making;
        if (generation == m_generation && m_switch->isChecked()
            && watcher->future().resultCount() > 0)
            play(watcher->future().result());
    });
    watcher->setFuture(promise->future());
    ++m_making;
    promise->start();
    QThreadPool::globalInstance()->start([promise, source] {
        promise->addResult(card::gifPlayback(source));
        promise->finish();
    });
}

void PreviewAnimation::play(card::GifPlayback playback)
{
    if (!playback.isAnimated())
        return;
    m_playback = std::move(playback);
    m_frame = 0;
    if (!m_layer)
        m_layer = new FrameLayer(m_card.显示画板, *this);
    m_layer->setGeometry(m_playback.avatarBox);
    m_layer->show();
    m_layer->update();
    scheduleFrame();
}

void PreviewAnimation::scheduleFrame()
{
    // Nothing is drawn while no one can see it; showing the window again goes on from here.
    if (!windowShown())
        return;
    m_frameTimer.start(m_playback.delaysMs[std::size_t(m_frame)]);
}

void PreviewAnimation::nextFrame()
{
    if (!isPlaying())
        return;
    m_frame = int((std::size_t(m_frame) + 1) % m_playback.boxFrames.size());
    m_layer->update();
    scheduleFrame();
}

bool PreviewAnimation::windowShown() const
{
    const QWidget *window = m_card.画板1->window();
    return window->isVisible() && !window->isMinimized();
}

bool PreviewAnimation::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::WindowStateChange:
        if (isPlaying() && !m_frameTimer.isActive())
            scheduleFrame();
        break;
    default:
        break;
    }
    return false;
}

} // namespace ui

#include "moc_previewanimation.cpp"
