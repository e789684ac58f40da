// The command line and the batch: the member list's reader, the file names it makes, the exit
// statuses, and the cards it writes, run as the real program with no display.

#include "buildpaths.h"
#include "cardrenderer.h"
#include "csvreader.h"
#include "defaultfont.h"
#include "filenames.h"
#include "picture.h"
#include "stillwriters.h"
#include "templates.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using cli::CsvRecord;
using cli::TextEncoding;

QByteArray gb18030(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder(text);
}

struct CsvCase
{
    const char *name;
    QByteArray bytes;
    std::vector<QStringList> records;
};

TEST(MemberList, ReadsRecordsAsSpreadsheetsWriteThem)
{
    const QString 苇舟 = QStringLiteral("苇舟");
    const std::vector<CsvCase> cases {
        {"plain, no final line break", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
        {"quoted separator and doubled quote", "a,\"b,\"\"c\"\"\"\n", {{"a", "b,\"c\""}}},
        {"line break inside quotes, CRLF between records", "\"x\r\ny\",z\r\n1,2\r\n",
            {{"x\r\ny", "z"}, {"1", "2"}}},
        {"CR alone ends a record", "a\rb\r", {{"a"}, {"b"}}},
        {"empty fields", ",,\n", {{"", "", ""}}},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF" + 苇舟.toUtf8() + ",b\n", {{苇舟, "b"}}},
        {"GBK, detected", gb18030(苇舟 + QStringLiteral(",版主\n")),
            {{苇舟, QStringLiteral("版主")}}},
        {"tabs, detected", "a\tb,c\n1\t2\n", {{"a", "b,c"}, {"1", "2"}}},
        {"quote inside an unquoted field", "a\"b,c\n", {{"a\"b", "c"}}},
    };
    for (const CsvCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CsvRecord> records = cli::readCsv(c.bytes);
        ASSERT_EQ(records.size(), c.records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].fields, c.records[i]);
            EXPECT_EQ(records[i].row, qint64(i + 1));
            EXPECT_FALSE(records[i].tooLong);
        }
    }
}

TEST(MemberList, GbkCanBeNamedAndUtf8WithoutMarkIsDetected)
{
    const QByteArray gbk = gb18030(QStringLiteral("论坛昵称\n苇舟\n"));
    EXPECT_EQ(cli::readCsv(gbk, {}, TextEncoding::Gb18030).back().fields,
        QStringList {QStringLiteral("苇舟")});
    EXPECT_EQ(cli::encodingNamed(QStringLiteral("GBK")), TextEncoding::Gb18030);
    EXPECT_EQ(cli::encodingNamed(QStringLiteral("utf-8")), TextEncoding::Utf8);
    EXPECT_FALSE(cli::encodingNamed(QStringLiteral("ebcdic")));
    EXPECT_EQ(cli::readCsv(QStringLiteral("苇舟\n").toUtf8()).front().fields,
        QStringList {QStringLiteral("苇舟")});
}

TEST(MemberList, AnOverlongRecordIsMarkedAndTheNextOneReadWhole)
{
    cli::CsvLimits limits;
    limits.maxFieldChars = 8;
    limits.maxFields = 3;
    const QByteArray bytes
        = "\"" + QByteArray(10000, 'x') + "\nstill quoted\",b\n" + "1,2,3,4,5\nok,fine\n";
    const std::vector<CsvRecord> records = cli::readCsv(bytes, {}, TextEncoding::Auto, limits);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[0].tooLong);
    EXPECT_LE(records[0].fields.front().size(), 8);
    EXPECT_TRUE(records[1].tooLong);
    EXPECT_FALSE(records[2].tooLong);
    EXPECT_EQ(records[2].fields, QStringList({"ok", "fine"}));
    EXPECT_EQ(records[2].row, 3);
}

TEST(FileNames, AreSafeInTheOutputFolder)
{
    const QString longName(300, QChar(0x6C38));
    const struct
    {
        QString text;
        QString name;
    } cases[] = {
        {QStringLiteral("苇舟的名片"), QStringLiteral("苇舟的名片.png")},
        {QStringLiteral("a/b\\c"), QStringLiteral("a_b_c.png")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("_.._etc_passwd.png")},
        {QStringLiteral(".."), QStringLiteral("名片.png")},
        {QStringLiteral(" . "), QStringLiteral("名片.png")},
        {QStringLiteral(".hidden"), QStringLiteral("hidden.png")},
        {QStringLiteral("a\nb\x01"
                        "c\u202Ed"),
            QStringLiteral("a_b_c_d.png")},
        {QString(), QStringLiteral("名片.png")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(cli::safeFileName(c.text, QStringLiteral("png")), c.name);
    }
    const QString cut = cli::safeFileName(longName, QStringLiteral("png"));
    EXPECT_LE(cut.toUtf8().size(), 255);
    EXPECT_TRUE(cut.endsWith(QLatin1String(".png")));
    // A character of four bytes is never cut in half.
    const QString wide
        = cli::safeFileName(QString(200, QChar(0xD83D)).replace(QChar(0xD83D), QStringLiteral("😀")),
            QStringLiteral("png"));
    EXPECT_LE(wide.toUtf8().size(), 255);
    EXPECT_FALSE(wide.toUtf8().contains("\xEF\xBF\xBD"));
}

TEST(FileNames, CollidingRowsAreNumberedAndLongNamesStayWithinTheLimit)
{
    cli::NameBook book;
    EXPECT_EQ(book.take(QStringLiteral("苇舟"), QStringLiteral("png")), QStringLiteral("苇舟.png"));
    EXPECT_EQ(
        book.take(QStringLiteral("苇舟"), QStringLiteral("png")), QStringLiteral("苇舟 (2).png"));
    EXPECT_EQ(
        book.take(QStringLiteral("苇舟/"), QStringLiteral("png")), QStringLiteral("苇舟_.png"));
    EXPECT_EQ(
        book.take(QStringLiteral("苇舟"), QStringLiteral("png")), QStringLiteral("苇舟 (3).png"));
    const QString longName(300, QChar(0x6C38));
    const QString first = book.take(longName, QStringLiteral("png"));
    const QString second = book.take(longName, QStringLiteral("png"));
    EXPECT_NE(first, second);
    EXPECT_LE(second.toUtf8().size(), 255);

    CardLines lines;
    lines[0] = QStringLiteral(" 苇舟 ");
    lines[3] = QStringLiteral("12345");
    EXPECT_EQ(cli::fillNamePattern(QStringLiteral("{论坛昵称}-{qq}-{行号}"), lines, 7),
        QStringLiteral("苇舟-12345-7"));
}

TEST(PngEncoder, DecodesToThePicturesOwnPixels)
{
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        QImage picture(37, 23, format);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgba(x * 7, y * 11, (x * y) & 0xFF, 255 - x));
        picture.setText(QStringLiteral("Title"), QStringLiteral("苇舟"));
        const QImage decoded = QImage::fromData(imaging::encodePng(picture), "PNG");
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded.convertToFormat(format), picture);
        EXPECT_EQ(decoded.text(QStringLiteral("Title")), QStringLiteral("苇舟"));
    }
}

// The program run as a user runs it, with no display at all.
struct ProgramRun
{
    int status = -1;
    QString out;
    QString err;
};

ProgramRun runProgram(const QStringList &arguments, const QByteArray &lang = "zh_CN.UTF-8")
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name :
        {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
    process.setProcessEnvironment(environment);
    process.start(buildPath("NAMECARD_PROGRAM"), arguments);
    ProgramRun run;
    if (!process.waitForFinished(60000))
        return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

class CommandLine : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir m_dir;
};

TEST_F(CommandLine, ExitStatusSaysWhetherTheCommandWasRightAndTheCardsMade)
{
    write(QStringLiteral("list.csv"), "nickname\nx\n");
    const struct
    {
        QStringList arguments;
        int status;
        const char *told;
    } cases[] = {
        {{"--version"}, 0, ""},
        {{"--help"}, 0, ""},
        {{"card", "--bogus", "-o", path("a.png")}, 2, "--bogus"},
        {{"card", "--nickname", "x"}, 2, "-o"},
        {{"card", "-o", path("a.txt")}, 2, "bmp"},
        {{"card", "-t", "9", "-o", path("a.png")}, 2, "名片模版"},
        {{"card", "-a", path("missing.png"), "-o", path("a.png")}, 1, "头像文件不存在"},
        {{"batch", "-o", path("out")}, 2, "名单"},
        {{"batch", path("missing.csv"), "-o", path("out")}, 2, "missing.csv"},
        {{"batch", path("list.csv"), "-o", path("out"), "--jobs", "0"}, 2, "--jobs"},
        {{"batch", path("list.csv"), "-o", path("out"), "--format", "tga"}, 2, "png"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramRun run = runProgram(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.told))) << run.err.toStdString();
        if (c.status == 0)
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        else
            EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(path("a.png")));
    EXPECT_TRUE(runProgram({"--help"}).out.contains(QStringLiteral("用法")));
    EXPECT_TRUE(
        runProgram({"card", "--help"}, "en_GB.UTF-8").out.startsWith(QLatin1String("Usage:")));
}

TEST_F(CommandLine, DrawsTheCardTheRendererDraws)
{
    CardContent content;
    content.lines = {QStringLiteral("苇舟"), QStringLiteral("云径论坛"), QStringLiteral("版主"),
        QStringLiteral("12345678"), QStringLiteral("除了她 不会再爱！")};
    for (const int position : {1, 3}) {
        SCOPED_TRACE(position);
        const QString card = path(QStringLiteral("card%1.png").arg(position));
        const ProgramRun run = runProgram({"card", "--nickname", content.lines[0], "--forum",
            content.lines[1], "--position", content.lines[2], "--qq", content.lines[3],
            "--signature", content.lines[4], "--template", QString::number(position), "-o", card});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

        const 模版信息 模版 = *templateAt(position);
        content.avatar = imaging::loadPicture(builtinAvatarBytes(), avatarBoxOf(模版).size());
        const QImage expected
            = renderCard(模版, imaging::loadPicture(模版.背景图片), content, defaultFont())
                  .convertToFormat(QImage::Format_RGB32);
        const QImage written = QImage(card).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(written.size(), QSize(300, 140));
        EXPECT_EQ(written, expected);
    }
}

TEST_F(CommandLine, ABatchWithOneBadRowMakesTheOthersAndSaysWhichRowFailed)
{
    QImage avatar(40, 40, QImage::Format_RGB32);
    avatar.fill(Qt::green);
    ASSERT_TRUE(avatar.save(path(QStringLiteral("face.png"))));
    write(QStringLiteral("members.csv"),
        QStringLiteral("论坛昵称,头像,备注,模版\n"
                       "苇舟,face.png,x,2\n"
                       "坏,nowhere.png,,\n"
                       "苇舟,,,\n"
                       "../../逃,,,\n")
            .toUtf8());
    const QString out = path(QStringLiteral("cards"));
    const ProgramRun run = runProgram({"batch", path(QStringLiteral("members.csv")), "-o", out});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    // Not on a terminal: the unknown column and the failed row, nothing else.
    const QStringList told = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(told.size(), 2) << run.err.toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("备注")));
    EXPECT_TRUE(told[1].contains(QStringLiteral("第 3 行")));
    EXPECT_TRUE(told[1].contains(QStringLiteral("头像文件不存在")));
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
        QStringList({QStringLiteral("_.._逃的名片.png"), QStringLiteral("苇舟的名片 (2).png"),
            QStringLiteral("苇舟的名片.png")}));
    const QImage first(QDir(out).filePath(QStringLiteral("苇舟的名片.png")));
    const 模版信息 模版 = *templateAt(2);
    EXPECT_EQ(first.pixel(avatarBoxOf(模版).center()), qRgb(0, 255, 0));
}

TEST_F(CommandLine, AnExistingFileIsReplacedOnlyWithForce)
{
    const QString card = path(QStringLiteral("card.png"));
    write(QStringLiteral("card.png"), "keep me");
    const QStringList arguments {"card", "--nickname", "苇舟", "-o", card};
    const ProgramRun refused = runProgram(arguments);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--force")));
    QFile kept(card);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    kept.close();

    EXPECT_EQ(runProgram(arguments + QStringList {"--force"}).status, 0);
    EXPECT_EQ(QImage(card).size(), QSize(300, 140));

    // The same in a batch: the card already there stays, the row fails.
    write(QStringLiteral("list.csv"), "nickname\nx\n");
    QDir().mkpath(path("out"));
    write(QStringLiteral("out/x的名片.png"), "old");
    const QStringList batch {
        "batch", path("list.csv"), "-o", path("out"), "--name", "{nickname}的名片"};
    EXPECT_EQ(runProgram(batch).status, 1);
    EXPECT_EQ(QFileInfo(path("out/x的名片.png")).size(), 3);
    EXPECT_EQ(runProgram(batch + QStringList {"--force"}).status, 0);
    EXPECT_EQ(QImage(path("out/x的名片.png")).size(), QSize(300, 140));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    loadBuiltinTemplates();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
