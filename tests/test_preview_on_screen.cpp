// What a member sees of the card in the window, by the window's own pixels: after choosing
// templates of other sizes one after another, maximising and restoring, the card is shown
// whole, scaled down when larger than the part of the preview frame that is seen, and the web
// page or the framing controls never cover any of it.

#include "drawingboard.h"
#include "templatestore.h"
#include "temporarydatahome.h"
#include "testpictures.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

card::模版信息 plainTemplate(const QString &name, QSize size)
{
    card::模版信息 模版;
    模版.name = name;
    模版.cardSize = size;
    模版.头像左边 = 4;
    模版.头像顶边 = 4;
    模版.头像宽度 = size.height() - 8;
    模版.头像高度 = size.height() - 8;
    模版.文字颜色 = 0xFFFFFF;
    模版.文字左边 = size.height() + 4;
    模版.文字顶边 = 4;
    return 模版;
}

class PreviewOnScreen : public WindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        ASSERT_TRUE(card::saveNewTemplate(plainTemplate(QStringLiteral("宽幅"), {550, 150}),
            plainPicture({550, 150}, Qt::darkGreen))
                        .done());
        ASSERT_TRUE(card::saveNewTemplate(plainTemplate(QStringLiteral("横幅"), {468, 60}),
            plainPicture({468, 60}, Qt::darkMagenta))
                        .done());
        WindowFixture::SetUp();
        makeWindow();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return card().组合框1->count() == 6 && window->webView(); }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void choose(const QString &name)
    {
        const int index = card().组合框1->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        card().组合框1->setCurrentIndex(index);
        QCoreApplication::processEvents();
    }

    // The card is where the member looks: inside the window, clear of the web view, and the
    // window's pixels there are the card's as its board draws it.
    void expectSeenWhole(const char *step)
    {
        SCOPED_TRACE(step);
        QCoreApplication::processEvents();
        DrawingBoard *board = card().显示画板;
        ASSERT_TRUE(board->isVisible());
        const QRect shown(board->mapTo(window.get(), QPoint(0, 0)), board->size());
        EXPECT_TRUE(window->rect().contains(shown));
        EXPECT_TRUE(card().画板1->geometry().contains(shown));
        EXPECT_FALSE(shown.intersects(window->webView()->geometry()));
        auto *controls = window->findChild<QWidget *>(QStringLiteral("framingControls"));
        ASSERT_NE(controls, nullptr);
        const QRect controlsAt(controls->mapTo(window.get(), QPoint(0, 0)), controls->size());
        EXPECT_TRUE(controls->isVisible());
        EXPECT_FALSE(shown.intersects(controlsAt));
        EXPECT_FALSE(controlsAt.intersects(window->webView()->geometry()));
        const QImage seen = rgb(window->grab().toImage()).copy(shown);
        EXPECT_EQ(seen, rgb(board->grab().toImage()));
    }

    TemporaryDataHome m_data;
};

TEST_F(PreviewOnScreen, EveryCardIsSeenWholeAfterOtherSizesMaximiseAndRestore)
{
    expectSeenWhole("the first card");

    choose(QStringLiteral("宽幅"));
    expectSeenWhole("550 × 150");
    // Wider than the frame: scaled down to its width, its shape kept.
    EXPECT_EQ(card().显示画板->size(), QSize(392, 150 * 392 / 550));
    EXPECT_EQ(card().显示画板->image().size(), QSize(550, 150));

    choose(QStringLiteral("横幅"));
    expectSeenWhole("468 × 60");

    choose(QStringLiteral("名片模版1"));
    expectSeenWhole("back to the first template");
    // The built-in card at its own size again, pixel for pixel.
    ASSERT_EQ(card().显示画板->size(), QSize(300, 140));
    const QRect shown(card().显示画板->mapTo(window.get(), QPoint(0, 0)), QSize(300, 140));
    EXPECT_EQ(rgb(window->grab().toImage()).copy(shown), rgb(card().显示画板->image()));

    window->showMaximized();
    QTest::qWait(200);
    expectSeenWhole("maximised");
    choose(QStringLiteral("宽幅"));
    expectSeenWhole("550 × 150, maximised");

    window->showNormal();
    QTest::qWait(200);
    expectSeenWhole("restored");
    choose(QStringLiteral("名片模版1"));
    expectSeenWhole("the first template, restored");
}

} // namespace
