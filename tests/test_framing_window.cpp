// Framing the avatar and shrinking long lines in the window: the menus, the picture dragged,
// wheeled and moved by keys on the preview, a new picture shown whole again, and the framing in
// the saved card.

#include "avatarframing.h"
#include "carddrag.h"
#include "composition.h"
#include "drawingboard.h"
#include "editbox.h"
#include "framingcontrols.h"
#include "framingmenu.h"
#include "picture.h"
#include "previewframing.h"
#include "templates.h"
#include "templatestore.h"
#include "temporarydatahome.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

using ui::FramingControls;
using ui::FramingMenu;
using ui::PreviewFraming;
using ui::初始化模版;

using card::AvatarFit;
using card::AvatarFraming;
using card::draggedFraming;
using card::saveNewTemplate;
using card::templateAt;
using card::模版信息;

class FramingWindow : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        makeWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return card().组合框1->count() == 4; }));
        menu = window->framingMenu();
        ASSERT_NE(menu, nullptr);
    }

    void TearDown() override
    {
        if (window)
            card().document.pictures().waitUntilSettled();
        WindowFixture::TearDown();
    }

    // A 400 x 100 picture whose red rises from left to right and whose green tells it apart.
    QString writeGradient(const QString &name, int green)
    {
        QImage picture(400, 100, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 255 / 399, green, 64));
        }
        const QString path = dir.filePath(name);
        EXPECT_TRUE(picture.save(path, "PNG"));
        return path;
    }

    // Chooses the picture through the avatar button and waits until the card shows it cropped.
    void chooseAvatar(const QString &path)
    {
        host.answerNextFileDialog(path);
        QTest::mouseClick(window->findChild<QPushButton *>("按钮2"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return card().document.shownAvatarPath() == path
                && card().document.shownAvatar().image().size() != box().size();
        }));
    }

    QRect box() const { return QRect(12, 32, 90, 90); }
    QImage avatarShown() { return card().显示画板->image().copy(box()); }

    void mouse(QEvent::Type type, QPoint onCard, Qt::MouseButtons buttons)
    {
        DrawingBoard *board = card().显示画板;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(onCard), QPointF(board->mapToGlobal(onCard)), button,
            buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(board, &event);
    }

    FramingMenu *menu = nullptr;
};

namespace {

// The red of a row of the avatar box, one value a column.
std::vector<int> reds(const QImage &avatar)
{
    std::vector<int> row;
    for (int x = 0; x < avatar.width(); ++x)
        row.push_back(qRed(avatar.pixel(x, avatar.height() / 2)));
    return row;
}

} // namespace

TEST_F(FramingWindow, BothMenusOfferTheFramingAndTheShrinking)
{
    const QList<QAction *> preview = card().画板1->actions();
    const QList<QAction *> own = window->actions();
    for (const QList<QAction *> &actions : {preview, own}) {
        EXPECT_TRUE(actions.contains(menu->avatarMenu()->menuAction()));
        EXPECT_TRUE(actions.contains(menu->shrinkAction()));
    }
    EXPECT_EQ(window->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList texts;
    for (QAction *action : menu->avatarMenu()->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    EXPECT_EQ(texts,
        QStringList({"拉伸填满", "裁剪填满（保持比例，可拖动和缩放）", "直角", "圆角", "圆形",
            "头像位置复原"}));
    // Stretched with square corners, as the card always was.
    EXPECT_TRUE(menu->stretchAction()->isChecked());
    EXPECT_TRUE(menu->squareAction()->isChecked());
    EXPECT_FALSE(menu->shrinkAction()->isChecked());
    EXPECT_FALSE(menu->resetAction()->isEnabled());
}

TEST_F(FramingWindow, ADragMovesTheCroppedPictureAndANewPictureStartsWhole)
{
    std::vector<std::unique_ptr<QMimeData>> drags;
    window->cardDrag()->setStarter(
        [&](std::unique_ptr<QMimeData> data) { drags.push_back(std::move(data)); });
    menu->cropAction()->trigger();
    const QString first = writeGradient("first.png", 0);
    chooseAvatar(first);
    // The picture keeps its shape: a quarter of its width shows in the square box.
    EXPECT_EQ(card().document.shownAvatar().image().size(), QSize(400, 100));
    const std::vector<int> before = reds(avatarShown());
    EXPECT_NEAR(before[45], 128, 8);
    EXPECT_LT(before[89] - before[0], 80);

    // Dragged 30 pixels to the right: what was at x shows at x + 30.
    const QPoint centre = box().center();
    mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton);
    for (const int dx : {10, 20, 30})
        mouse(QEvent::MouseMove, centre + QPoint(dx, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, centre + QPoint(30, 0), Qt::NoButton);
    const std::vector<int> dragged = reds(avatarShown());
    for (int x = 0; x < 60; x += 5)
        EXPECT_NEAR(dragged[size_t(x + 30)], before[size_t(x)], 3) << x;
    // A press on the picture is the picture's: the card is not dragged out.
    EXPECT_TRUE(drags.empty());
    EXPECT_TRUE(card().画板1->hasFocus() || !QApplication::activeWindow());

    // The arrow keys move it on, + and the wheel zoom it.
    QTest::keyClick(card().画板1, Qt::Key_Right, Qt::ShiftModifier);
    const std::vector<int> keyed = reds(avatarShown());
    for (int x = 0; x < 60; x += 5)
        EXPECT_NEAR(keyed[size_t(x + 10)], dragged[size_t(x)], 3) << x;
    QTest::keyClick(card().画板1, Qt::Key_Plus);
    EXPECT_NEAR(card().document.framing().zoom, PreviewFraming::ZoomStep, 1e-9);
    // Sent where a wheel turned over the card ends up: Qt hands on only the display's own.
    const QPoint global = card().显示画板->mapToGlobal(centre);
    QWheelEvent wheel(QPointF(card().画板1->mapFromGlobal(global)), QPointF(global), QPoint(),
        QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(card().画板1, &wheel);
    EXPECT_NEAR(
        card().document.framing().zoom, PreviewFraming::ZoomStep * PreviewFraming::ZoomStep, 1e-9);
    EXPECT_TRUE(menu->resetAction()->isEnabled());

    // Another picture is shown whole and centred; cropping stays chosen.
    const QString second = writeGradient("second.png", 200);
    chooseAvatar(second);
    EXPECT_EQ(card().document.framing().zoom, 1.0);
    EXPECT_EQ(card().document.framing().pan, QPointF(0.5, 0.5));
    EXPECT_EQ(card().document.framing().fit, AvatarFit::Crop);
    EXPECT_NEAR(reds(avatarShown())[45], 128, 8);

    // Stretched, a press on the avatar drags the card out again.
    menu->stretchAction()->trigger();
    mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton);
    mouse(QEvent::MouseMove, centre + QPoint(QApplication::startDragDistance() + 5, 0),
        Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, centre, Qt::NoButton);
    EXPECT_EQ(drags.size(), 1u);
}

// Framing in sight, without the right-click menu: buttons by the preview switch cropping and
// zoom, a hand shows over a picture that can be moved, and the focused preview shows a ring
// whichever way it got the focus.
TEST_F(FramingWindow, TheControlsByThePreviewFrameTheAvatarAndTheHandShowsWhereItMoves)
{
    auto *controls = window->findChild<FramingControls *>("framingControls");
    ASSERT_NE(controls, nullptr);
    for (QToolButton *button :
        {controls->cropButton(), controls->zoomOutButton(), controls->zoomInButton()}) {
        EXPECT_FALSE(button->accessibleName().isEmpty());
        EXPECT_FALSE(button->text().isEmpty()) << "told in words, not by a colour or an icon";
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
    }
    EXPECT_FALSE(controls->zoomInButton()->isEnabled());

    const QString picture = writeGradient("photo.png", 0);
    QTest::mouseClick(controls->cropButton(), Qt::LeftButton);
    EXPECT_EQ(card().document.framing().fit, AvatarFit::Crop);
    EXPECT_TRUE(menu->cropAction()->isChecked()) << "the menu follows the same card";
    chooseAvatar(picture);
    ASSERT_TRUE(controls->zoomInButton()->isEnabled());
    QTest::mouseClick(controls->zoomInButton(), Qt::LeftButton);
    EXPECT_NEAR(card().document.framing().zoom, PreviewFraming::ZoomStep, 1e-9);
    EXPECT_TRUE(controls->zoomOutButton()->isEnabled());
    QTest::mouseClick(controls->zoomOutButton(), Qt::LeftButton);
    EXPECT_NEAR(card().document.framing().zoom, 1.0, 1e-9);

    DrawingBoard *board = card().显示画板;
    const auto cursorAt = [&](QPoint onCard, Qt::MouseButtons buttons) {
        mouse(QEvent::MouseMove, onCard, buttons);
        QCoreApplication::processEvents();
        return board->cursor().shape();
    };
    EXPECT_EQ(cursorAt(box().center(), Qt::NoButton), Qt::OpenHandCursor);
    EXPECT_EQ(cursorAt(QPoint(250, 120), Qt::NoButton), Qt::ArrowCursor);
    mouse(QEvent::MouseButtonPress, box().center(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(board->cursor().shape(), Qt::ClosedHandCursor);
    mouse(QEvent::MouseButtonRelease, box().center(), Qt::NoButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(board->cursor().shape(), Qt::OpenHandCursor);

    QTest::mouseClick(controls->cropButton(), Qt::LeftButton);
    EXPECT_EQ(card().document.framing().fit, AvatarFit::Stretch);
    EXPECT_FALSE(controls->zoomInButton()->isEnabled());
    EXPECT_EQ(cursorAt(box().center(), Qt::NoButton), Qt::ArrowCursor);

    // A ring at the preview's edge when a click gave it the focus.
    DrawingBoard *preview = card().画板1;
    const QImage unfocused = preview->grab().toImage();
    preview->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(preview->hasFocus() || !QApplication::activeWindow());
    if (preview->hasFocus())
        EXPECT_NE(preview->grab().toImage(), unfocused);
}

TEST_F(FramingWindow, TheSavedCardsCarryTheFraming)
{
    menu->cropAction()->trigger();
    menu->circleAction()->trigger();
    chooseAvatar(writeGradient("face.png", 0));
    const QPoint centre = box().center();
    mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton);
    mouse(QEvent::MouseMove, centre + QPoint(-25, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, centre + QPoint(-25, 0), Qt::NoButton);
    const QImage shown = card().显示画板->image().convertToFormat(QImage::Format_RGB32);
    // The circle leaves the box's corners to the background.
    const QImage background = imaging::loadPicture(templateAt(1)->背景图片).image();
    EXPECT_EQ(shown.pixel(box().topLeft()), background.pixel(box().topLeft()) | 0xFF000000);

    for (const char *name : {"card.png", "card.bmp", "card.jpg"}) {
        host.answerNextFileDialog(dir.filePath(name));
        QTest::mouseClick(window->findChild<QPushButton *>("按钮1"), Qt::LeftButton);
        const QImage saved(dir.filePath(name));
        ASSERT_FALSE(saved.isNull()) << name;
        const QImage same = saved.convertToFormat(QImage::Format_RGB32);
        if (QByteArray(name).endsWith("jpg")) {
            // Lossy: the drag shows all the same, column by column.
            EXPECT_NEAR(qRed(same.pixel(centre)), qRed(shown.pixel(centre)), 12) << name;
            EXPECT_NEAR(qRed(same.pixel(centre + QPoint(30, 0))),
                qRed(shown.pixel(centre + QPoint(30, 0))), 12)
                << name;
        } else {
            EXPECT_EQ(same, shown) << name;
        }
    }

    // The built-in avatar is animated: every frame of the GIF is framed alike.
    card().编辑框5->setText(QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return card().document.shownAvatarPath().isEmpty(); }));
    host.answerNextFileDialog(dir.filePath("card.gif"));
    QTest::mouseClick(window->findChild<QPushButton *>("按钮1"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(dir.filePath("card.gif")); }));
    QImageReader gif(dir.filePath("card.gif"));
    ASSERT_GE(gif.imageCount(), 2);
    const QRgb corner = background.pixel(box().topLeft());
    for (int frame = 0; frame < gif.imageCount(); ++frame) {
        const QImage image = gif.read();
        ASSERT_FALSE(image.isNull()) << frame;
        const QRgb pixel = image.pixel(box().topLeft());
        EXPECT_NEAR(qRed(pixel), qRed(corner), 24) << frame;
        EXPECT_NEAR(qGreen(pixel), qGreen(corner), 24) << frame;
        EXPECT_NEAR(qBlue(pixel), qBlue(corner), 24) << frame;
    }

    // Long lines: the signature that ran past the card fits once shrinking is on.
    EditBox *signature = card().编辑框6;
    signature->setText(QString(13, QChar(0x6C38)));
    EXPECT_TRUE(signature->property("cutAtCardEdge").toBool());
    menu->shrinkAction()->trigger();
    EXPECT_FALSE(signature->property("cutAtCardEdge").toBool());
    signature->setText(QString(40, QChar(0x6C38)));
    EXPECT_TRUE(signature->property("cutAtCardEdge").toBool());
}

TEST_F(FramingWindow, OnACardShownScaledDownTheDragMovesByTheCardsPixels)
{
    const TemporaryDataHome data;
    ASSERT_TRUE(data.isValid());
    模版信息 large;
    large.name = QStringLiteral("Large");
    large.cardSize = QSize(800, 300);
    large.头像左边 = 40;
    large.头像顶边 = 60;
    large.头像宽度 = 200;
    large.头像高度 = 200;
    large.文字左边 = 300;
    large.文字顶边 = 40;
    QImage background(large.cardSize, QImage::Format_RGB32);
    background.fill(Qt::darkGray);
    ASSERT_TRUE(saveNewTemplate(large, background).done());
    初始化模版(card());
    ASSERT_EQ(card().组合框1->itemText(4), large.name);
    card().组合框1->setCurrentIndex(4);
    emit card().组合框1->activated(4);
    std::vector<std::unique_ptr<QMimeData>> drags;
    window->cardDrag()->setStarter(
        [&](std::unique_ptr<QMimeData> data) { drags.push_back(std::move(data)); });
    menu->cropAction()->trigger();
    const QString path = writeGradient("wide.png", 0);
    host.answerNextFileDialog(path);
    QTest::mouseClick(window->findChild<QPushButton *>("按钮2"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return card().document.shownAvatarPath() == path
            && card().document.shownAvatar().image().size() != QSize(200, 200);
    }));
    DrawingBoard &board = *card().显示画板;
    ASSERT_EQ(board.pictureSize(), large.cardSize);
    const double scale = double(large.cardSize.width()) / board.clientSize().width();
    ASSERT_GT(scale, 1.5);

    // Inside the avatar box where it is drawn, though outside it in the board's own pixels.
    const QPoint inside(25, 35);
    ASSERT_TRUE(QRectF(40, 60, 200, 200).contains(QPointF(inside) * scale));
    ASSERT_FALSE(QRect(40, 60, 200, 200).contains(inside));
    const AvatarFraming pressed = card().document.framing();
    mouse(QEvent::MouseButtonPress, inside, Qt::LeftButton);
    mouse(QEvent::MouseMove, inside + QPoint(20, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, inside + QPoint(20, 0), Qt::NoButton);
    const AvatarFraming wanted = draggedFraming(pressed,
        card().document.shownAvatar().image().size(), QSize(200, 200), QPointF(20 * scale, 0));
    ASSERT_NE(wanted.pan, pressed.pan);
    EXPECT_NEAR(card().document.framing().pan.x(), wanted.pan.x(), 1e-3);
    EXPECT_NEAR(card().document.framing().pan.y(), wanted.pan.y(), 1e-3);
    EXPECT_TRUE(drags.empty());

    // Outside the box as drawn, though inside it in the board's own pixels: the card is dragged.
    const AvatarFraming moved = card().document.framing();
    const QPoint outside(150, 100);
    ASSERT_TRUE(QRect(40, 60, 200, 200).contains(outside));
    mouse(QEvent::MouseButtonPress, outside, Qt::LeftButton);
    mouse(QEvent::MouseMove, outside + QPoint(20, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, outside + QPoint(20, 0), Qt::NoButton);
    EXPECT_EQ(card().document.framing(), moved);
    EXPECT_EQ(drags.size(), 1u);
}
