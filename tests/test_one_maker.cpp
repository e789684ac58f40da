// The window and the command line make one card: for the same lines, template, avatar and
// framing, the file the window saves has the bytes of the file `namecard card` writes.

#include "cardfixture.h"
#include "cardmaker.h"
#include "export.h"
#include "fakedialoghost.h"
#include "membertemplates.h"
#include "programrun.h"
#include "templatefile.h"
#include "temporarydatahome.h"
#include "testfiles.h"
#include "testpictures.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace card;

namespace {

// A member's template of a forum's wide size, with its own colours and outlined text.
模版信息 wideMemberTemplate()
{
    模版信息 模版 = wideTemplate(QStringLiteral("长河"));
    模版.文字颜色 = 0x40FFFF;
    模版.fontPixelSize = 16;
    模版.effectColor = 0x202020;
    return 模版;
}

TEST(OneCardMaker, TheWindowSavesTheBytesTheCommandLineWrites)
{
    TemporaryDataHome data;
    ASSERT_TRUE(data.isValid());
    const QString templates = data.path() + QStringLiteral("/namecard/templates");
    ASSERT_TRUE(QDir().mkpath(templates));
    {
        QFile file(templates + QStringLiteral("/wide.png"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(writeTemplate(wideMemberTemplate(), cornersPicture().scaled(550, 150)));
    }
    QTemporaryDir dir;
    const QString avatar = dir.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(cornersPicture().save(avatar));

    CardFixture fixture;
    ui::CardUnits &units = fixture.units;
    FakeDialogHost host;
    const QStringList lines {QStringLiteral("苇舟"), QStringLiteral("云径论坛"),
        QStringLiteral("版主"), QStringLiteral("12345678"), QStringLiteral("除了她 不会再爱！")};
    fixture.setTexts(lines);
    ui::初始化模版(units);
    ASSERT_EQ(units.组合框1->count(), 5);

    AvatarFraming circle;
    circle.fit = AvatarFit::Crop;
    circle.corners = AvatarCorners::Circle;
    const struct
    {
        const char *framing;
        AvatarFraming framed;
        // The built-in (animated) avatar for the stretched card, a picture file for the crop.
        bool avatarFile;
    } framings[] = {{"stretch", AvatarFraming(), false}, {"crop,circle", circle, true}};

    for (const int position : {1, 5}) {
        for (const auto &framing : framings) {
            units.组合框1->setCurrentIndex(position - 1);
            units.编辑框5->setText(framing.avatarFile ? avatar : QString());
            units.document.setFraming(framing.framed);
            composeWithAvatar(units);
            for (const char *extension : {"bmp", "png", "gif", "jpg"}) {
                const QString name
                    = QStringLiteral("%1-%2-%3.%4")
                          .arg(QString::number(position), QString::number(int(framing.avatarFile)),
                              QLatin1String(framing.framing), QLatin1String(extension));
                SCOPED_TRACE(name.toStdString());
                const QString fromWindow = dir.filePath(QStringLiteral("window-") + name);
                host.answerNextFileDialog(fromWindow);
                ASSERT_EQ(ui::保存名片(units), fromWindow);

                const QString fromCommandLine = dir.filePath(QStringLiteral("cli-") + name);
                QStringList arguments {"card", "-t", QString::number(position), "--framing",
                    QLatin1String(framing.framing), "-o", fromCommandLine};
                const char *options[]
                    = {"--nickname", "--forum", "--position", "--qq", "--signature"};
                for (int i = 0; i < 5; ++i)
                    arguments << QLatin1String(options[i]) << lines[i];
                if (framing.avatarFile)
                    arguments << "--avatar" << avatar;
                const ProgramRun run = runProgram(arguments, "zh_CN.UTF-8", data.path());
                ASSERT_EQ(run.status, 0) << run.err.toStdString();

                const QByteArray window = readFileBytes(fromWindow);
                ASSERT_FALSE(window.isEmpty());
                EXPECT_TRUE(window == readFileBytes(fromCommandLine));
            }
        }
    }
}

// The avatar's one rule: stretched to the box, or in its shape covering the box at the largest
// zoom when it is cropped, whatever the box.
TEST(OneCardMaker, DecodesTheAvatarByOneRule)
{
    AvatarFraming crop;
    crop.fit = AvatarFit::Crop;
    for (const QSize box : {QSize(90, 90), QSize(110, 110), QSize(60, 30)}) {
        EXPECT_EQ(avatarDecodingFor(box, AvatarFraming()),
            (AvatarDecoding {box, imaging::Sizing::Stretch}));
        EXPECT_EQ(avatarDecodingFor(box, crop),
            (AvatarDecoding {croppedAvatarCover(box), imaging::Sizing::Cover}));
    }
}

// A batch decodes an avatar file once for the rows that share it; a file that changes is read
// again, and each framing has its own decode.
TEST(OneCardMaker, KeepsAvatarsDecodedUntilTheirFileChanges)
{
    QTemporaryDir dir;
    const QString face = dir.filePath(QStringLiteral("face.png"));
    QImage green(60, 40, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(face));

    CardMaker maker;
    Card card;
    card.chosen = *maker.templateAtPosition(1);
    card.avatarPath = face;
    CardRefusal refusal;
    const Picture first = maker.avatarPicture(card, &refusal);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.image().size(), avatarBoxOf(card.chosen.模版).size());
    // The same decode, not a new one: the pictures share their pixels.
    EXPECT_EQ(maker.avatarPicture(card, &refusal).image().constBits(), first.image().constBits());

    Card cropped = card;
    cropped.framing.fit = AvatarFit::Crop;
    const Picture cover = maker.avatarPicture(cropped, &refusal);
    // Cropped, the picture keeps its own shape.
    EXPECT_EQ(cover.image().width() * 2, cover.image().height() * 3);

    // Another picture in the same file, with another size: read again.
    QImage red(80, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(face));
    const Picture changed = maker.avatarPicture(card, &refusal);
    ASSERT_FALSE(changed.isNull());
    EXPECT_EQ(changed.image().pixel(5, 5), qRgb(255, 0, 0));

    // A file gone is told, never drawn from what was kept.
    ASSERT_TRUE(QFile::remove(face));
    EXPECT_TRUE(maker.avatarPicture(card, &refusal).isNull());
    EXPECT_EQ(refusal.problem, CardProblem::AvatarUnreadable);
    EXPECT_EQ(refusal.picture, imaging::PictureProblem::NoFile);
}

} // namespace
