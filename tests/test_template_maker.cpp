// 模版制作: the template maker's controls, its preview, its mouse and key moves, and saving.

#include "fakedialoghost.h"
#include "templatefile.h"
#include "templatemaker.h"
#include "templatemakerpreview.h"
#include "templatestore.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

template <typename Widget> Widget *byName(QWidget *dialog, const QString &name)
{
    for (Widget *widget : dialog->findChildren<Widget *>()) {
        if (widget->accessibleName() == name)
            return widget;
    }
    ADD_FAILURE() << "no control named " << name.toStdString();
    return nullptr;
}

class TemplateMakerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        CardLines lines
            = {QStringLiteral("苇舟"), QStringLiteral("苇舟小筑"), QStringLiteral("博主"),
                QStringLiteral("123456789"), QStringLiteral("除了她 不会再爱！")};
        m_maker = std::make_unique<TemplateMaker>(nullptr, lines, QFont());
    }

    QTemporaryDir m_data;
    FakeDialogHost m_host;
    std::unique_ptr<TemplateMaker> m_maker;
};

TEST_F(TemplateMakerTest, EveryControlHasAnAccessibleName)
{
    int controls = 0;
    for (QWidget *widget : m_maker->findChildren<QWidget *>()) {
        if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(m_maker.get()))
            continue;
        if (qobject_cast<QLineEdit *>(widget) && qobject_cast<QSpinBox *>(widget->parent()))
            continue;
        ++controls;
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
    }
    EXPECT_GT(controls, 15);
}

TEST_F(TemplateMakerTest, ThePreviewFollowsSizeAndStyle)
{
    EXPECT_EQ(m_maker->previewCard().size(), QSize(300, 140));
    auto *sizes = byName<QComboBox>(m_maker.get(), QStringLiteral("名片尺寸"));
    ASSERT_TRUE(sizes);
    EXPECT_EQ(sizes->itemText(0), QStringLiteral("300 × 140"));
    byName<QSpinBox>(m_maker.get(), QStringLiteral("名片宽度"))->setValue(550);
    byName<QSpinBox>(m_maker.get(), QStringLiteral("名片高度"))->setValue(150);
    EXPECT_EQ(m_maker->previewCard().size(), QSize(550, 150));
    EXPECT_EQ(sizes->currentText(), QStringLiteral("550 × 150"));

    // A smaller card keeps the avatar box and the text's origin on it.
    byName<QSpinBox>(m_maker.get(), QStringLiteral("名片高度"))->setValue(60);
    byName<QSpinBox>(m_maker.get(), QStringLiteral("名片宽度"))->setValue(468);
    EXPECT_EQ(sizes->currentText(), QStringLiteral("468 × 60"));
    EXPECT_TRUE(templateSettingsProblem(m_maker->currentTemplate()).isEmpty());
    EXPECT_EQ(m_maker->previewCard().size(), QSize(468, 60));

    const QImage before = m_maker->previewCard();
    byName<QSpinBox>(m_maker.get(), QStringLiteral("行距"))->setValue(30);
    EXPECT_EQ(m_maker->currentTemplate().lineSpacing, 30);
    EXPECT_NE(m_maker->previewCard(), before);
}

TEST_F(TemplateMakerTest, TheAvatarBoxAndTextOriginMoveByMouseAndKeys)
{
    m_maker->show();
    auto *preview = m_maker->findChild<TemplateMakerPreview *>();
    ASSERT_TRUE(preview);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_maker.get()));
    const QRect box = avatarBoxOf(m_maker->currentTemplate());

    // Dragging the box moves it.
    QTest::mousePress(preview, Qt::LeftButton, {}, box.center());
    QTest::mouseMove(preview, box.center() + QPoint(15, 5));
    QTest::mouseRelease(preview, Qt::LeftButton, {}, box.center() + QPoint(15, 5));
    EXPECT_EQ(avatarBoxOf(m_maker->currentTemplate()), box.translated(15, 5));

    // The same moves on the keys: Shift moves by ten.
    preview->setFocus();
    QTest::keyClick(preview, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(avatarBoxOf(m_maker->currentTemplate()), box.translated(5, 5));
    preview->setKeyTarget(TemplateMakerPreview::KeyTarget::AvatarSize);
    QTest::keyClick(preview, Qt::Key_Down);
    EXPECT_EQ(avatarBoxOf(m_maker->currentTemplate()).height(), box.height() + 1);
    preview->setKeyTarget(TemplateMakerPreview::KeyTarget::TextOrigin);
    const 模版信息 before = m_maker->currentTemplate();
    QTest::keyClick(preview, Qt::Key_Right);
    EXPECT_EQ(m_maker->currentTemplate().文字左边, before.文字左边 + 1);

    // A click outside the box sets the text's origin; never past the card.
    QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(200, 70));
    EXPECT_EQ(m_maker->currentTemplate().文字左边, 200);
    EXPECT_EQ(m_maker->currentTemplate().文字顶边, 70);
    preview->setKeyTarget(TemplateMakerPreview::KeyTarget::AvatarPlace);
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(preview, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(avatarBoxOf(m_maker->currentTemplate()).right(), 299);
}

TEST_F(TemplateMakerTest, SavingNeedsANameAndWritesATemplate)
{
    EXPECT_FALSE(m_maker->save());
    ASSERT_EQ(m_host.messages.size(), 1);
    EXPECT_TRUE(m_host.messages.front().contains(QStringLiteral("名称")));

    byName<QLineEdit>(m_maker.get(), QStringLiteral("模版名称"))->setText(QStringLiteral("海风"));
    byName<QSpinBox>(m_maker.get(), QStringLiteral("名片宽度"))->setValue(400);
    byName<QSpinBox>(m_maker.get(), QStringLiteral("名片高度"))->setValue(125);
    ASSERT_TRUE(m_maker->save());
    QFile file(m_maker->savedPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const TemplateReading reading = readTemplate(file.readAll());
    ASSERT_TRUE(reading.value) << reading.problem.toStdString();
    EXPECT_EQ(reading.value->name, QStringLiteral("海风"));
    EXPECT_EQ(reading.value->cardSize, QSize(400, 125));
}

} // namespace
