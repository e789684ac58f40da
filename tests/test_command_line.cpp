// The command line and the batch: the member list's reader, the file names it makes, the exit
// statuses, and the cards it writes, run as the real program with no display.

#include "cardmetadata.h"
#include "cardrenderer.h"
#include "climessages.h"
#include "csvreader.h"
#include "defaultfont.h"
#include "filenames.h"
#include "helptext.h"
#include "picture.h"
#include "programrun.h"
#include "progress.h"
#include "stillwriters.h"
#include "templatefile.h"
#include "templates.h"
#include "testfiles.h"
#include "testpictures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace card;

namespace {

using cli::CsvRecord;
using cli::TextEncoding;

// Encodes text as GB18030 for the tests that feed the reader Chinese bytes in a national encoding.
// The GBK cases use it too, since encodingNamed is expected to map the name GBK to
// TextEncoding::Gb18030.
QByteArray gb18030(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder(text);
}

// One row of the reader table: a label for SCOPED_TRACE, the raw bytes handed to cli::readCsv, and
// the fields each resulting record must hold, in order.
struct CsvCase
{
    const char *name;
    QByteArray bytes;
    std::vector<QStringList> records;
};

// Each case checks the record count first, so a reader that splits or merges records fails before
// any indexing. Then it checks every record's fields, its row number counted from 1, and that no
// record was marked too long.
TEST(MemberList, ReadsRecordsAsSpreadsheetsWriteThem)
{
    const QString 苇舟 = QStringLiteral("苇舟");
    // In the byte order mark case the mark must not reach the first field. In the tab case the
    // comma stays inside a field, because the tab is taken as the separator.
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
            // Rows count records, not physical lines: in the CRLF case the quoted field spans two
            // lines, yet the next record is still row 2.
            EXPECT_EQ(records[i].row, qint64(i + 1));
            EXPECT_FALSE(records[i].tooLong);
        }
    }
}

// A named encoding overrides detection, and names are matched without regard to case, as GBK and
// utf-8 show. An unknown name gives no encoding at all, and UTF-8 with no byte order mark is still
// read right when left to detection.
TEST(MemberList, GbkCanBeNamedAndUtf8WithoutMarkIsDetected)
{
    const QByteArray gbk = gb18030(QStringLiteral("论坛昵称\n苇舟\n"));
    // The header line is record 1, so back() is the member's row.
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
    // Small limits make the overflow cheap to reach: a field over 8 characters, or a record over 3
    // fields, marks its record tooLong.
    cli::CsvLimits limits;
    limits.maxFieldChars = 8;
    limits.maxFields = 3;
    // The first record is a quoted field of 10000 x's that runs on to a second line and closes
    // there, so the reader must keep consuming up to the closing quote. The second record has 5
    // fields against a limit of 3, and the third is ordinary.
    const QByteArray bytes
        = "\"" + QByteArray(10000, 'x') + "\nstill quoted\",b\n" + "1,2,3,4,5\nok,fine\n";
    const std::vector<CsvRecord> records = cli::readCsv(bytes, {}, TextEncoding::Auto, limits);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[0].tooLong);
    // The overlong field is kept, truncated to the limit, rather than dropped.
    EXPECT_LE(records[0].fields.front().size(), 8);
    EXPECT_TRUE(records[1].tooLong);
    EXPECT_FALSE(records[2].tooLong);
    EXPECT_EQ(records[2].fields, QStringList({"ok", "fine"}));
    // This is row 3 even though its text starts on the fourth physical line, because the quoted
    // first record covers two lines.
    EXPECT_EQ(records[2].row, 3);
}

// What a row of the list reads as: its fields, or the problem that fails it (a part of it).
struct RowRead
{
    QStringList fields;
    // Null means the row must read cleanly with exactly these fields. Otherwise it is a fragment
    // the row's message must contain, and the fields are not compared.
    const char *problem = nullptr;
};

// A named list, and what each of its records must read as, header included.
struct FailingCase
{
    const char *name;
    QByteArray bytes;
    std::vector<RowRead> rows;
};

// A row that cannot be read fails alone, with its reason, and every other row reads whole.
TEST(MemberList, ARowThatCannotBeReadFailsAloneAndTheOthersReadWhole)
{
    // Every case starts with this header, so the header is always record 1 and the rows under test
    // start at 2.
    const QByteArray header = "nickname,forum,qq\n";
    // In the open quote cases, the row that opened the quote fails and reading resumes at the next
    // line, instead of swallowing the rest of the list. In the wrong field count case that
    // resumption leaves the stray quote inside c". A rightly quoted two-line field still reads as
    // one record. Invisible, control or direction-changing characters fail a row, which is named
    // by code point or column.
    const std::vector<FailingCase> cases {
        {"a quote never closed, to the end of the list", header + "a,\"b,1\nc,d,2\ne,f,3\n",
            {{{"nickname", "forum", "qq"}}, {{}, "引号"}, {{"c", "d", "2"}}, {{"e", "f", "3"}}}},
        {"a quote never closed on the last line", header + "c,d,2\na,\"b,1",
            {{{"nickname", "forum", "qq"}}, {{"c", "d", "2"}}, {{}, "引号"}}},
        {"a quote closed by a later row's opening quote",
            header + "a,\"b,1\nc,d,2\ne,\"f\",3\ng,h,4\n",
            {{{"nickname", "forum", "qq"}}, {{}, "引号"}, {{"c", "d", "2"}}, {{"e", "f", "3"}},
                {{"g", "h", "4"}}}},
        {"a quote closed later with the wrong count of fields", header + "a,\"b\nc\",2,x\ne,f,3\n",
            {{{"nickname", "forum", "qq"}}, {{}, "引号"}, {{"c\"", "2", "x"}}, {{"e", "f", "3"}}}},
        {"a field over two lines, rightly quoted (CRLF)",
            header + "a,\"first\r\nsecond\",1\r\ne,f,3\r\n",
            {{{"nickname", "forum", "qq"}}, {{"a", "first\r\nsecond", "1"}}, {{"e", "f", "3"}}}},
        {"a right-to-left override",
            header
                + "cba\xE2\x80\xAE"
                  "exe,f,1\ne,f,3\n",
            {{{"nickname", "forum", "qq"}}, {{}, "U+202E"}, {{"e", "f", "3"}}}},
        {"a zero-width space in the third column",
            header
                + "a,b,1\xE2\x80\x8B"
                  "2\n",
            {{{"nickname", "forum", "qq"}}, {{}, "第 3 列"}}},
        {"a line separator",
            header
                + "a\xE2\x80\xA8"
                  "b,c,1\n",
            {{{"nickname", "forum", "qq"}}, {{}, "U+2028"}}},
        {"a control character",
            header
                + "a\x07"
                  "b,c,1\ne,f,3\n",
            {{{"nickname", "forum", "qq"}}, {{}, "U+0007"}, {{"e", "f", "3"}}}},
        {"a byte order mark inside the list",
            header
                + "\xEF\xBB\xBF"
                  "a,c,1\n",
            {{{"nickname", "forum", "qq"}}, {{}, "U+FEFF"}}},
        {"broken UTF-8 in one row",
            header
                + "苇舟,a,1\n\xE8\x8B"
                  ",b,2\n苇舟,c,3\n",
            {{{"nickname", "forum", "qq"}}, {{"苇舟", "a", "1"}}, {{}, "UTF-8"},
                {{"苇舟", "c", "3"}}}},
        {"broken UTF-8 cut at the end", header + "苇舟,a,1\nx,y,\xE8\x8B",
            {{{"nickname", "forum", "qq"}}, {{"苇舟", "a", "1"}}, {{}, "第 3 列"}}},
        {"broken GBK in one row",
            gb18030(QStringLiteral("论坛昵称,论坛名称\n苇舟,版主\n")) + "\x81\x20,x\n"
                + gb18030(QStringLiteral("云径,论坛\n")),
            {{{"论坛昵称", "论坛名称"}}, {{"苇舟", "版主"}}, {{}, "GBK"}, {{"云径", "论坛"}}}},
        {"an emoji sequence is a name like any other",
            header + "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB,b,1\n",
            {{{"nickname", "forum", "qq"}},
                {{QStringLiteral("\U0001F469\u200D\U0001F4BB"), "b", "1"}}}},
    };
    // Every record, failed or not, keeps its own row number, so messages can point the member at
    // the right line.
    for (const FailingCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CsvRecord> records = cli::readCsv(c.bytes);
        ASSERT_EQ(records.size(), c.rows.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(records[i].row, qint64(i + 1));
            if (c.rows[i].problem) {
                // csvRowText gives the message a failed row produces. Only the named fragment is
                // checked, so the wording around it may change.
                const QString told = cli::csvRowText(records[i]);
                EXPECT_TRUE(told.contains(QString::fromUtf8(c.rows[i].problem)))
                    << told.toStdString();
                // A failed row must not count as blank, even though its fields may be empty.
                EXPECT_FALSE(records[i].isBlank());
            } else {
                EXPECT_EQ(records[i].fields, c.rows[i].fields);
                // A clean row must carry CsvProblem::None, not only the right fields. The streamed
                // message explains any unexpected problem.
                EXPECT_EQ(records[i].problem, cli::CsvProblem::None)
                    << cli::csvRowText(records[i]).toStdString();
            }
        }
    }
}

TEST(FileNames, AreSafeInTheOutputFolder)
{
    // 300 copies of U+6C38, which is 900 bytes in UTF-8, well over the 255-byte limit checked
    // below.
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
    // Separators become underscores, a name that reduces to dots or spaces falls back to 名片.png,
    // and leading dots are dropped so no hidden file is made. For example, ../../etc/passwd
    // becomes .._.._etc_passwd once its slashes are replaced, and _.._etc_passwd once its leading
    // dots are gone.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(cli::safeFileName(c.text, QStringLiteral("png")), c.name);
    }
    // The cut is measured in UTF-8 bytes and must keep the extension.
    const QString cut = cli::safeFileName(longName, QStringLiteral("png"));
    EXPECT_LE(cut.toUtf8().size(), 255);
    EXPECT_TRUE(cut.endsWith(QLatin1String(".png")));
    // A character of four bytes is never cut in half.
    const QString wide
        = cli::safeFileName(QString(200, QChar(0xD83D)).replace(QChar(0xD83D), QStringLiteral("😀")),
            QStringLiteral("png"));
    EXPECT_LE(wide.toUtf8().size(), 255);
    // The encoded name must show no trace of a character cut in two.
    EXPECT_FALSE(wide.toUtf8().contains("\xEF\xBF\xBD"));
}

TEST(FileNames, CollidingRowsAreNumberedAndLongNamesStayWithinTheLimit)
{
    // One NameBook remembers every name it has handed out, so numbering counts per final name. The
    // third 苇舟 gets (3) even though 苇舟/ was taken in between, because that one became 苇舟_ and did
    // not collide.
    cli::NameBook book;
    EXPECT_EQ(book.take(QStringLiteral("苇舟"), QStringLiteral("png")), QStringLiteral("苇舟.png"));
    EXPECT_EQ(
        book.take(QStringLiteral("苇舟"), QStringLiteral("png")), QStringLiteral("苇舟 (2).png"));
    EXPECT_EQ(
        book.take(QStringLiteral("苇舟/"), QStringLiteral("png")), QStringLiteral("苇舟_.png"));
    EXPECT_EQ(
        book.take(QStringLiteral("苇舟"), QStringLiteral("png")), QStringLiteral("苇舟 (3).png"));
    // A name that looks like a place for the number keeps its text.
    EXPECT_EQ(book.take(QStringLiteral("a%1"), QStringLiteral("png")), QStringLiteral("a%1.png"));
    EXPECT_EQ(
        book.take(QStringLiteral("a%1"), QStringLiteral("png")), QStringLiteral("a%1 (2).png"));
    const QString longName(300, QChar(0x6C38));
    const QString first = book.take(longName, QStringLiteral("png"));
    // Both takes of the same overlong name are cut. The numbered one must still differ from the
    // first and fit, so the number is added within the 255 bytes, not after them.
    const QString second = book.take(longName, QStringLiteral("png"));
    EXPECT_NE(first, second);
    EXPECT_LE(second.toUtf8().size(), 255);

    // Slot 0 is the nickname and slot 3 the QQ number. The spaces around the nickname show that
    // fields are trimmed before filling, and 7 is the row number {行号} takes.
    CardLines lines;
    lines[0] = QStringLiteral(" 苇舟 ");
    lines[3] = QStringLiteral("12345");
    EXPECT_EQ(cli::fillNamePattern(QStringLiteral("{论坛昵称}-{qq}-{行号}"), lines, 7),
        QStringLiteral("苇舟-12345-7"));
}

TEST(PngEncoder, DecodesToThePicturesOwnPixels)
{
    // RGB32 covers opaque cards, and ARGB32 makes the alpha channel survive the round trip too.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        // The per-pixel values stay within a byte: x*7 reaches 252 at x=36, y*11 reaches 242 at
        // y=22, and 255-x never drops below 219.
        QImage picture(37, 23, format);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgba(x * 7, y * 11, (x * y) & 0xFF, 255 - x));
        // A text key with non-ASCII content must also survive encodePng and decoding.
        picture.setText(QStringLiteral("Title"), QStringLiteral("苇舟"));
        const QImage decoded = QImage::fromData(imaging::encodePng(picture), "PNG");
        ASSERT_FALSE(decoded.isNull());
        // Converting back to the source format makes the comparison about pixels alone.
        EXPECT_EQ(decoded.convertToFormat(format), picture);
        EXPECT_EQ(decoded.text(QStringLiteral("Title")), QStringLiteral("苇舟"));
    }
}

// The columns a terminal gives a text, counted here on their own: two for a Chinese character,
// a full-width form or a Chinese quote or mark, one for any other.
int terminalColumns(const QString &line)
{
    int columns = 0;
    for (const char32_t c : line.toUcs4()) {
        // For example, “名片”ab counts 2 for each curly quote and Chinese character and 1 for each
        // letter, 10 in all. That is the figure displayWidth is checked against below.
        const bool wide = (c >= 0x2018 && c <= 0x201D) || c == 0x2026
            || (c >= 0x3000 && c <= 0x303F) || (c >= 0x4E00 && c <= 0x9FFF)
            || (c >= 0xFF00 && c <= 0xFF60);
        columns += wide ? 2 : 1;
    }
    return columns;
}

// Gives each test its own temporary folder. path() names files inside it, and write() puts bytes
// there, asserting that the write succeeded.
class CommandLine : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes) const
    {
        ASSERT_TRUE(writeFileBytes(path(name), bytes));
    }
    // The list written as members.csv and made into cards in the folder out, each named after
    // its nickname.
    ProgramRun runBatch(const QByteArray &list, const QString &out) const
    {
        write(QStringLiteral("members.csv"), list);
        return runProgram(
            {"batch", path(QStringLiteral("members.csv")), "-o", out, "--name", "{nickname}"});
    }
    // Made with the fixture and removed with it, so one test's outputs never meet another's.
    QTemporaryDir m_dir;
};

// Status 0 is success. Status 2 is a wrong command or unusable input. Status 1 is a right command
// whose card could not be made, as in the missing avatar case. Each message must name what was
// wrong.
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
        {{"card", "--framing", "crop,oval", "-o", path("a.png")}, 2, "oval"},
        {{"card", "--framing", "crop,zoom=9", "-o", path("a.png")}, 2, "zoom"},
        {{"card", "--framing", "stretch,pan=0:1", "-o", path("a.png")}, 2, "crop"},
        {{"batch", path("list.csv"), "-o", path("out"), "--framing", "crop,pan=2:0"}, 2, "pan"},
        {{"card", "-t", path("list.csv"), "-o", path("a.png")}, 2, "list.csv"},
        {{"card", "-t", path("none.png"), "-o", path("a.png")}, 2, "模版文件不存在"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramRun run = runProgram(c.arguments);
        EXPECT_EQ(run.status, c.status);
        // An empty fragment is contained in any text, so for the success cases only the empty
        // error stream below counts.
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.told))) << run.err.toStdString();
        // A successful run prints nothing on the standard error, and a failed one prints nothing
        // on the standard output.
        if (c.status == 0)
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        else
            EXPECT_TRUE(run.out.isEmpty());
    }
    // Every case that named a.png failed, so none of them may have left the file behind.
    EXPECT_FALSE(QFile::exists(path("a.png")));
    EXPECT_TRUE(runProgram({"--help"}).out.contains(QStringLiteral("用法")));
    // The locale argument picks the help's language, and en_GB gives English.
    EXPECT_TRUE(
        runProgram({"card", "--help"}, "en_GB.UTF-8").out.startsWith(QLatin1String("Usage:")));
}

TEST_F(CommandLine, DrawsTheCardTheRendererDraws)
{
    // The lines are in the order the card options fill them: nickname, forum, position, QQ,
    // signature.
    CardContent content;
    content.lines = {QStringLiteral("苇舟"), QStringLiteral("云径论坛"), QStringLiteral("版主"),
        QStringLiteral("12345678"), QStringLiteral("除了她 不会再爱！")};
    // Two built-in templates are used, so the check is not tied to one layout.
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
        // The expected card is drawn in process from the same template, with the built-in avatar
        // scaled to the template's avatar box and the default font. Any pixel difference therefore
        // means the command line drew something else.
        content.avatar = imaging::loadPicture(builtinAvatarBytes(), avatarBoxOf(模版).size());
        const QImage expected
            = renderCard(模版, imaging::loadPicture(模版.背景图片), content, defaultFont())
                  .convertToFormat(QImage::Format_RGB32);
        // Both sides go to RGB32, so only colour is compared, not alpha or storage format.
        const QImage written = QImage(card).convertToFormat(QImage::Format_RGB32);
        // A size mismatch stops the case before the pixel comparison.
        ASSERT_EQ(written.size(), QSize(300, 140));
        EXPECT_EQ(written, expected);
    }
}

// The card as the window draws it: the avatar decoded as the window's picture cache decodes it
// for the framing, then the renderer.
QImage rendererCard(const 模版信息 &模版, const Picture &background, const CardLines &lines,
    const QString &avatarPath, const AvatarFraming &framing, bool shrinkToFit = false)
{
    const QSize box = avatarBoxOf(模版).size();
    const bool cropped = framing.fit == AvatarFit::Crop;
    // Cropping decodes the avatar at croppedAvatarCover(box) with cover sizing, while stretching
    // decodes it at the box itself. The expected card thus starts from the same decoded pixels the
    // window would use.
    const QSize size = cropped ? croppedAvatarCover(box) : box;
    const imaging::Sizing sizing = cropped ? imaging::Sizing::Cover : imaging::Sizing::Stretch;
    CardContent content;
    content.lines = lines;
    content.framing = framing;
    content.shrinkToFit = shrinkToFit;
    // An empty path means the built-in avatar, as for a card command without --avatar.
    content.avatar = avatarPath.isEmpty()
        ? imaging::loadPicture(builtinAvatarBytes(), size, sizing)
        : imaging::readPictureFile(avatarPath, size, sizing).picture;
    return renderCard(模版, background, content, defaultFont())
        .convertToFormat(QImage::Format_RGB32);
}

TEST_F(CommandLine, FramesTheAvatarAsTheWindowDoes)
{
    // cornersPicture is saved as a file the program can read as an avatar.
    ASSERT_TRUE(cornersPicture().save(path(QStringLiteral("wide.png"))));
    const QString wide = path(QStringLiteral("wide.png"));
    // Builds a framing from its parts, defaulting to zoom 1 and a centred pan.
    const auto framed
        = [](AvatarFit fit, AvatarCorners corners, double zoom = 1.0, QPointF pan = {0.5, 0.5}) {
              AvatarFraming framing;
              framing.fit = fit;
              framing.corners = corners;
              framing.zoom = zoom;
              framing.pan = pan;
              return framing;
          };
    const struct
    {
        const char *value;
        QString avatar;
        AvatarFraming framing;
    } cases[] = {
        {"crop,circle", {}, framed(AvatarFit::Crop, AvatarCorners::Circle)},
        {"crop,circle", wide, framed(AvatarFit::Crop, AvatarCorners::Circle)},
        {"crop, rounded, zoom=2, pan=0:1", wide,
            framed(AvatarFit::Crop, AvatarCorners::Rounded, 2.0, {0.0, 1.0})},
        {"裁剪填满,圆形,pan=1:0.25", wide,
            framed(AvatarFit::Crop, AvatarCorners::Circle, 1.0, {1.0, 0.25})},
        {"stretch,rounded", wide, framed(AvatarFit::Stretch, AvatarCorners::Rounded)},
        {"", wide, AvatarFraming()},
    };
    // Template 2 is used for every case, and its background is decoded once and shared by all
    // expected cards.
    const 模版信息 模版 = *templateAt(2);
    const Picture background = imaging::loadPicture(模版.背景图片);
    const CardLines lines {QStringLiteral("苇舟")};
    // The values show that the parser accepts spaces after commas, Chinese names for fit and
    // corners, and zoom and pan settings. An empty value means the default framing.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.value) + (c.avatar.isEmpty() ? " built-in" : " wide"));
        // Every case writes this same file, which is why --force is passed: without it the second
        // run would refuse to replace the first card.
        const QString card = path(QStringLiteral("framed.png"));
        QStringList arguments {"card", "--nickname", lines[0], "-t", "2", "--framing",
            QString::fromUtf8(c.value), "-o", card, "--force"};
        if (!c.avatar.isEmpty())
            arguments << "--avatar" << c.avatar;
        const ProgramRun run = runProgram(arguments);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        const QImage written = QImage(card).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(written, rendererCard(模版, background, lines, c.avatar, c.framing));
        // The framing shows: no framed card is the stretched one.
        if (!QByteArray(c.value).isEmpty() && !c.avatar.isEmpty()) {
            EXPECT_NE(written, rendererCard(模版, background, lines, c.avatar, AvatarFraming()));
        }
    }
}

// A member's template, 400 × 125 with its own colours and text style.
模版信息 memberTemplate()
{
    模版信息 模版;
    模版.name = QStringLiteral("晚霞");
    // At 400×125, a card drawn from this template is told apart from the 300×140 built-in cards by
    // its size alone.
    模版.cardSize = QSize(400, 125);
    模版.头像左边 = 12;
    模版.头像顶边 = 12;
    模版.头像宽度 = 100;
    模版.头像高度 = 100;
    模版.文字颜色 = 0x00FFFF;
    模版.文字左边 = 130;
    模版.文字顶边 = 14;
    模版.fontPixelSize = 14;
    模版.textEffect = TextEffect::Outline;
    模版.effectColor = 0x202020;
    模版.lineSpacing = 20;
    return 模版;
}

TEST_F(CommandLine, DrawsAMembersTemplateByNumberNameOrFile)
{
    // The background is scaled to the template's card size before writeTemplate packs template and
    // picture into bytes. An empty result means the writing failed.
    QImage picture = cornersPicture().scaled(400, 125);
    const QByteArray file = writeTemplate(memberTemplate(), picture);
    ASSERT_FALSE(file.isEmpty());
    // This folder is handed to runProgram as its data folder, and templates under
    // namecard/templates in it are expected to be found by name or by number.
    const QString data = path(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/namecard/templates")));
    // The same bytes serve both as an installed template and as a loose file beside the list.
    write(QStringLiteral("data/namecard/templates/a.png"), file);
    write(QStringLiteral("shared.png"), file);
    // A picture without a template's settings is refused, by the template reader's reason.
    ASSERT_TRUE(cornersPicture().save(path(QStringLiteral("plain.png"))));

    // The expected card comes from the template as read back, not from memberTemplate(), so it
    // matches what the program itself reads.
    const std::optional<模版信息> read = readTemplate(file).value;
    ASSERT_TRUE(read);
    const Picture background = imaging::loadPicture(read->背景图片);
    const CardLines lines {QStringLiteral("苇舟"), QStringLiteral("云径论坛")};
    AvatarFraming circle;
    circle.fit = AvatarFit::Crop;
    circle.corners = AvatarCorners::Circle;
    const QImage expected = rendererCard(*read, background, lines, {}, circle);
    // The installed template by its name, the number 5, and the loose file by its path must all
    // draw the same card.
    for (const QString &chosen :
        {QStringLiteral("晚霞"), QStringLiteral("5"), path("shared.png")}) {
        SCOPED_TRACE(chosen.toStdString());
        const QString card = path(QStringLiteral("member.png"));
        const ProgramRun run
            = runProgram({"card", "--nickname", lines[0], "--forum", lines[1], "-t", chosen,
                             "--framing", "crop,circle", "-o", card, "--force"},
                "zh_CN.UTF-8", data);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        const QImage written = QImage(card).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(written.size(), QSize(400, 125));
        EXPECT_EQ(written, expected);
    }
    const ProgramRun refused
        = runProgram({"card", "-t", path("plain.png"), "-o", path("x.png")}, "zh_CN.UTF-8", data);
    // A picture that is not a template fails as a wrong command, status 2, naming the file.
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("plain.png"))) << refused.err.toStdString();
    const ProgramRun unknown
        = runProgram({"card", "-t", "朝霞", "-o", path("x.png")}, "zh_CN.UTF-8", data);
    EXPECT_EQ(unknown.status, 2);
    // The member is told which of their templates there are.
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("晚霞"))) << unknown.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("x.png")));

    // In a list, each row its own template file (beside the list), framing and lines; a long
    // line fails without --shrink and is drawn smaller with it.
    const QString longSignature = QStringLiteral("除了她不会再爱了除了她不会再");
    // 甲 names the loose template beside the list and gives a quoted framing with a comma. 乙 writes
    // its framing with a semicolon. 丙 uses the default template and a signature too long for it.
    // Counting the header as row 1, these are rows 2, 3 and 4.
    write(QStringLiteral("members.csv"),
        (QStringLiteral("论坛昵称,模版,头像取景,个性签名\n"
                        "甲,shared.png,\"crop,circle\",\n"
                        "乙,,crop;circle,\n"
                        "丙,,,")
            + longSignature + QStringLiteral("\n"))
            .toUtf8());
    // --name {行号} names each card after its row, and --force lets the three runs below overwrite
    // one another's cards.
    const QStringList batch {
        "batch", path("members.csv"), "-o", path("cards"), "--name", "{行号}", "--force"};
    // As the window does, the long line is cut at the card's edge and the row told; with
    // --strict it makes no card.
    const ProgramRun cut = runProgram(batch, "zh_CN.UTF-8", data);
    // Row 3's framing fails it, so the run ends with status 1, while row 4 is drawn with its
    // signature cut and is only warned about.
    EXPECT_EQ(cut.status, 1);
    EXPECT_TRUE(cut.err.contains(QStringLiteral("第 3 行"))) << cut.err.toStdString();
    EXPECT_TRUE(cut.err.contains(QStringLiteral("第 4 行：个性签名超出名片，已截去一部分")))
        << cut.err.toStdString();
    // Row 4 is drawn as the window draws it, with template 1 and plain stretch framing, its
    // signature in slot 4 cut at the card's edge.
    EXPECT_EQ(QImage(path("cards/4.png")).convertToFormat(QImage::Format_RGB32),
        rendererCard(*templateAt(1), imaging::loadPicture(templateAt(1)->背景图片),
            {QStringLiteral("丙"), {}, {}, {}, longSignature}, {}, AvatarFraming()));
    // Removed so that its absence after the --strict run shows that run wrote nothing for row 4.
    QFile::remove(path("cards/4.png"));
    const ProgramRun strict = runProgram(batch + QStringList {"--strict"}, "zh_CN.UTF-8", data);
    EXPECT_EQ(strict.status, 1);
    EXPECT_TRUE(strict.err.contains(QStringLiteral("第 3 行"))) << strict.err.toStdString();
    EXPECT_TRUE(strict.err.contains(QStringLiteral("第 4 行"))) << strict.err.toStdString();
    EXPECT_TRUE(strict.err.contains(QStringLiteral("--shrink"))) << strict.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("cards/4.png")));
    // Row 2 is still made under --strict, from the loose template with the circle crop.
    EXPECT_EQ(QImage(path("cards/2.png")).convertToFormat(QImage::Format_RGB32),
        rendererCard(*read, background, {QStringLiteral("甲")}, {}, circle));
    {
        // The card carries its recipe inside the PNG. Read back, it records that the lines were
        // not shrunk.
        QFile strictCard(path("cards/2.png"));
        ASSERT_TRUE(strictCard.open(QIODevice::ReadOnly));
        const std::optional<CardRecipe> recipe
            = card::metadata::readRecipe(strictCard.readAll()).recipe;
        ASSERT_TRUE(recipe);
        EXPECT_FALSE(recipe->shrinkToFit);
    }

    const ProgramRun shrunk = runProgram(batch + QStringList {"--shrink"}, "zh_CN.UTF-8", data);
    // With --shrink, row 4 is no longer told, but the status stays 1 because row 3 still fails.
    EXPECT_EQ(shrunk.status, 1);
    EXPECT_FALSE(shrunk.err.contains(QStringLiteral("第 4 行"))) << shrunk.err.toStdString();
    const 模版信息 first = *templateAt(1);
    CardLines shrinking;
    shrinking[0] = QStringLiteral("丙");
    shrinking[4] = longSignature;
    EXPECT_EQ(QImage(path("cards/4.png")).convertToFormat(QImage::Format_RGB32),
        rendererCard(
            first, imaging::loadPicture(first.背景图片), shrinking, {}, AvatarFraming(), true));
    // Opened in the window, the card shrinks its lines as it did here.
    const auto recipeIn = [&](const char *card) {
        QFile file(path(QString::fromUtf8(card)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << card;
        return card::metadata::readRecipe(file.readAll()).recipe;
    };
    ASSERT_TRUE(recipeIn("cards/4.png"));
    EXPECT_TRUE(recipeIn("cards/4.png")->shrinkToFit);
    // The recipe keeps the lines as filled: nickname in slot 0, signature in slot 4, and the other
    // slots empty.
    EXPECT_EQ(recipeIn("cards/4.png")->lines, shrinking);
}

TEST_F(CommandLine, ABatchWithOneBadRowMakesTheOthersAndSaysWhichRowFailed)
{
    // A 40×40 solid green face, so the centre of the avatar box shows whether a row's own avatar
    // was drawn.
    QImage avatar(40, 40, QImage::Format_RGB32);
    avatar.fill(Qt::green);
    ASSERT_TRUE(avatar.save(path(QStringLiteral("face.png"))));
    // Row 2 uses the face and template 2, and row 3 names a missing avatar. Row 4 repeats the
    // nickname, and row 5's nickname tries to climb out of the output folder. 备注 is a column the
    // program does not know.
    write(QStringLiteral("members.csv"),
        QStringLiteral("论坛昵称,头像,备注,模版\n"
                       "苇舟,face.png,x,2\n"
                       "坏,nowhere.png,,\n"
                       "苇舟,,,\n"
                       "../../逃,,,\n")
            .toUtf8());
    const QString out = path(QStringLiteral("cards"));
    // With no --name, cards take the default name: the nickname followed by 的名片.
    const ProgramRun run = runProgram({"batch", path(QStringLiteral("members.csv")), "-o", out});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    // Not on a terminal: the unknown column and the failed row, nothing else.
    const QStringList told = run.errLines();
    // The warning about the unknown column comes first, then row 3's failure.
    ASSERT_EQ(told.size(), 2) << run.err.toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("备注")));
    EXPECT_TRUE(told[1].contains(QStringLiteral("第 3 行")));
    EXPECT_TRUE(told[1].contains(QStringLiteral("头像文件不存在")));
    // Listing hidden and system files too shows that no dot file or other stray entry was made,
    // and QDir::Name sorts the expected three. Row 5's nickname becomes _.._逃 by the safeFileName
    // rules, and row 4 gets (2).
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
        QStringList({QStringLiteral("_.._逃的名片.png"), QStringLiteral("苇舟的名片 (2).png"),
            QStringLiteral("苇舟的名片.png")}));
    const QImage first(QDir(out).filePath(QStringLiteral("苇舟的名片.png")));
    const 模版信息 模版 = *templateAt(2);
    // Template 2's avatar box centre is green only if row 2's own face was drawn.
    EXPECT_EQ(first.pixel(avatarBoxOf(模版).center()), qRgb(0, 255, 0));
}

// A list of a thousand and two members, one quote left open in the third row: that row fails,
// told by its number, and every other member gets a card. So does a row whose bytes are broken.
TEST_F(CommandLine, AQuoteLeftOpenFailsOneRowOfALongList)
{
    // With the header as row 1, member i is row i+1. The open quote at i=2 is therefore row 3, and
    // the broken bytes at i=500 are row 501.
    QByteArray list = "nickname,forum,qq\n";
    for (int i = 1; i <= 1002; ++i) {
        if (i == 2)
            list += "\"open quote,论坛,1\n";
        else if (i == 500)
            list += "bro\xE8\x8Bken,论坛,1\n";
        else
            list += "member" + QByteArray::number(i) + ",论坛,1\n";
    }
    const QString out = path(QStringLiteral("cards"));
    const ProgramRun run = runBatch(list, out);
    EXPECT_EQ(run.status, 1);
    const QStringList told = run.errLines();
    // Only the two failed rows are told, so the open quote must not have swallowed the rows after
    // it.
    ASSERT_EQ(told.size(), 2) << run.err.toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("第 3 行"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("引号"))) << told[0].toStdString();
    EXPECT_TRUE(told[1].contains(QStringLiteral("第 501 行"))) << told[1].toStdString();
    EXPECT_TRUE(told[1].contains(QStringLiteral("UTF-8"))) << told[1].toStdString();
    const QStringList cards = QDir(out).entryList(QDir::Files);
    // 1002 members minus the two failed rows gives 1000 cards. member3, straight after the open
    // quote, must be among them.
    EXPECT_EQ(cards.size(), 1000);
    EXPECT_TRUE(cards.contains(QStringLiteral("member3.png")));
    EXPECT_TRUE(cards.contains(QStringLiteral("member1002.png")));
    // No file name may carry the replacement character, so broken bytes never reach a name.
    for (const QString &card : cards)
        EXPECT_FALSE(card.contains(QChar::ReplacementCharacter)) << card.toStdString();
}

TEST_F(CommandLine, AnExistingFileIsReplacedOnlyWithForce)
{
    const QString card = path(QStringLiteral("card.png"));
    // Not a PNG, so a replaced file would show in its content.
    write(QStringLiteral("card.png"), "keep me");
    const QStringList arguments {"card", "--nickname", "苇舟", "-o", card};
    const ProgramRun refused = runProgram(arguments);
    // Refusing to replace is a failed card, status 1, not a wrong command, and the message points
    // to --force.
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
    // 3 bytes long, so the size check below tells the old file from a new card.
    write(QStringLiteral("out/x的名片.png"), "old");
    const QStringList batch {
        "batch", path("list.csv"), "-o", path("out"), "--name", "{nickname}的名片"};
    EXPECT_EQ(runProgram(batch).status, 1);
    EXPECT_EQ(QFileInfo(path("out/x的名片.png")).size(), 3);
    EXPECT_EQ(runProgram(batch + QStringList {"--force"}).status, 0);
    EXPECT_EQ(QImage(path("out/x的名片.png")).size(), QSize(300, 140));
}

// A line past the card is cut as the window cuts it, and told; a character no installed font
// has is drawn as the window draws it, and told; --strict refuses either, writing nothing.
TEST_F(CommandLine, TellsWhatTheCardCutsOrCannotDrawAndStrictRefusesIt)
{
    // Long enough that template 1 cannot fit it at the normal size.
    const QString longSignature = QStringLiteral("除了她不会再爱了除了她不会再");
    // U+0378 is a code point the test expects no installed font to draw.
    const QString undrawn = QStringLiteral("苇") + QChar(0x0378);
    const struct
    {
        const char *name;
        QStringList arguments;
        int status;
        // Each line told on the standard error, in order; none for a quiet run.
        QStringList told;
        // Whether told.png exists after the run. Shrinking leaves nothing cut, so --shrink with
        // --strict still writes the card, silently.
        bool written;
    } cases[] = {
        {"cut", {"--signature", longSignature}, 0,
            {QStringLiteral("namecard: 个性签名超出名片，已截去一部分")}, true},
        {"cut, strict", {"--signature", longSignature, "--strict"}, 1,
            {QStringLiteral("namecard: 个性签名超出名片，有 --strict，没有生成名片（可用 --shrink "
                            "缩小过长的行）")},
            false},
        {"shrunk to fit", {"--signature", longSignature, "--shrink"}, 0, {}, true},
        {"shrunk to fit, strict", {"--signature", longSignature, "--shrink", "--strict"}, 0, {},
            true},
        {"no font", {"--nickname", undrawn}, 0,
            {QStringLiteral("namecard: 论坛昵称里的“") + QChar(0x0378)
                + QStringLiteral("”(U+0378)没有字体能显示，在名片上是空框")},
            true},
        {"no font, strict", {"--nickname", undrawn, "--strict"}, 1,
            {QStringLiteral("namecard: 论坛昵称里的“") + QChar(0x0378)
                + QStringLiteral("”(U+0378)没有字体能显示，有 --strict，没有生成名片")},
            false},
    };
    // No case names a template, so every card uses the default, template 1.
    const 模版信息 模版 = *templateAt(1);
    const Picture background = imaging::loadPicture(模版.背景图片);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString card = path(QStringLiteral("told.png"));
        // Removed first, so each existence check speaks only of its own run and no --force is
        // needed.
        QFile::remove(card);
        const ProgramRun run = runProgram(QStringList {"card", "-o", card} + c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        // The lines are compared whole, namecard: prefix included, so any extra message fails the
        // case.
        EXPECT_EQ(run.errLines(), c.told);
        EXPECT_EQ(QFile::exists(card), c.written);
        // Pixels are checked only in the signature cases, against the window's drawing with or
        // without shrinking.
        if (c.written && c.arguments.first() == QLatin1String("--signature")) {
            CardLines lines;
            lines[4] = longSignature;
            EXPECT_EQ(QImage(card).convertToFormat(QImage::Format_RGB32),
                rendererCard(模版, background, lines, {}, AvatarFraming(),
                    c.arguments.contains(QLatin1String("--shrink"))));
        }
    }
}

// Qt's own log lines never reach the member's terminal, even with its debugging switched on;
// a mistyped command is a wrong command, told in Chinese, with no display needed.
TEST_F(CommandLine, SaysOnlyItsOwnLinesAndKnowsAMistypedCommand)
{
    // QT_LOGGING_RULES switches on every debug category, yet the run must still print nothing on
    // either stream.
    const ProgramRun logged = runProgram({"card", "--nickname", "苇舟", "-o", path("a.png")},
        "zh_CN.UTF-8", {}, {QStringLiteral("QT_LOGGING_RULES=*.debug=true")});
    EXPECT_EQ(logged.status, 0);
    EXPECT_TRUE(logged.err.isEmpty()) << logged.err.toStdString();
    EXPECT_TRUE(logged.out.isEmpty()) << logged.out.toStdString();

    const struct
    {
        const char *command;
        const char *told;
    } cases[] = {
        {"bacth", "不认识的命令“bacth”（命令有 card 和 batch）；是不是“batch”？"},
        {"crad", "不认识的命令“crad”（命令有 card 和 batch）；是不是“card”？"},
        {"open", "不认识的命令“open”（命令有 card 和 batch）"},
    };
    // A near miss of card or batch gets a suggestion, while open, close to neither, gets only the
    // list of commands. Each message also points to namecard --help.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        const ProgramRun run = runProgram({QString::fromUtf8(c.command), "x.csv"});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("namecard: ") + QString::fromUtf8(c.told)))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("namecard --help")));
    }
    const ProgramRun version = runProgram({"--version"});
    // NAMECARD_VERSION is pasted into a string literal, so it must expand to one.
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("namecard " NAMECARD_VERSION "\n")))
        << version.out.toStdString();
}

// A QQ number is digits or nothing: what a spreadsheet makes of a long number, or a number with
// letters, is a wrong value for one card and fails its row in a batch, named by its row.
TEST_F(CommandLine, AQqNumberIsDigitsOnly)
{
    // Only ASCII digits, possibly padded with spaces, or nothing, are taken. The spreadsheet
    // exponent form, a trailing .0, letters, full-width digits and a leading + are refused.
    const struct
    {
        const char *qq;
        bool taken;
    } cases[] = {
        {"12345678", true},
        {"", true},
        {" 12345678 ", true},
        {"1.23457E+11", false},
        {"123456789012.0", false},
        {"12345abc", false},
        {"１２３４５６７８", false},
        {"+8612345678", false},
    };
    QByteArray list = "nickname,qq\n";
    // Row 1 is the header, so the first case is row 2. The three taken cases become m2, m3 and m4,
    // and the five refused ones are rows 5 to 9.
    int row = 1;
    std::vector<int> failingRows;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.qq);
        const QString card = path(QStringLiteral("card.png"));
        const ProgramRun run = runProgram(
            {"card", "--nickname", "苇舟", "--qq", QString::fromUtf8(c.qq), "-o", card, "-f"});
        // On the card command, a bad number is a wrong value: status 2, with --qq named.
        EXPECT_EQ(run.status, c.taken ? 0 : 2) << run.err.toStdString();
        EXPECT_EQ(QFile::exists(card), c.taken);
        if (!c.taken) {
            EXPECT_TRUE(run.err.contains(QStringLiteral("--qq"))) << run.err.toStdString();
        }
        QFile::remove(card);
        ++row;
        // Each value is quoted, so the padded case reaches the reader with its spaces.
        list += "m" + QByteArray::number(row) + ",\"" + QByteArray(c.qq) + "\"\n";
        if (!c.taken)
            failingRows.push_back(row);
    }
    const QString out = path(QStringLiteral("cards"));
    const ProgramRun run = runBatch(list, out);
    EXPECT_EQ(run.status, 1);
    const QStringList told = run.errLines();
    ASSERT_EQ(told.size(), qsizetype(failingRows.size())) << run.err.toStdString();
    for (std::size_t i = 0; i < failingRows.size(); ++i) {
        EXPECT_TRUE(told[qsizetype(i)].contains(QStringLiteral("第 %1 行").arg(failingRows[i])))
            << told[qsizetype(i)].toStdString();
        EXPECT_TRUE(told[qsizetype(i)].contains(QStringLiteral("联系QQ")));
    }
    // The first refused row is the exponent form. Its message quotes the value as written and must
    // mention 文本.
    EXPECT_TRUE(told[0].contains(QStringLiteral("1.23457E+11")));
    EXPECT_TRUE(told[0].contains(QStringLiteral("文本")));
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
        QStringList(
            {QStringLiteral("m2.png"), QStringLiteral("m3.png"), QStringLiteral("m4.png")}));
    // The trimmed number is the one on the card.
    QFile trimmed(QDir(out).filePath(QStringLiteral("m4.png")));
    ASSERT_TRUE(trimmed.open(QIODevice::ReadOnly));
    const std::optional<CardRecipe> recipe = card::metadata::readRecipe(trimmed.readAll()).recipe;
    ASSERT_TRUE(recipe);
    // Slot 3 holds the QQ number, stored trimmed.
    EXPECT_EQ(recipe->lines[3], QStringLiteral("12345678"));
}

// "-" reads the list from the standard input; its paths are then relative to the current
// folder, and stay inside it.
TEST_F(CommandLine, ReadsTheListFromStandardInput)
{
    QImage green(40, 40, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(path(QStringLiteral("face.png"))));
    const struct
    {
        const char *name;
        QByteArray list;
        int status;
        QStringList cards;
        const char *told;
    } cases[] = {
        {"CSV, an avatar in the current folder", "nickname,avatar\n苇舟,face.png\n", 0,
            {QStringLiteral("苇舟.png")}, ""},
        {"TSV in GBK, found by itself", gb18030(QStringLiteral("论坛昵称\t联系QQ\n云\t123\n")), 0,
            {QStringLiteral("云.png")}, ""},
        {"a path out of the current folder", "nickname,avatar\na,../face.png\nb,\n", 1,
            {QStringLiteral("b.png")}, "第 2 行"},
        {"nothing at all", "", 2, {}, "列名"},
    };
    // The cases are a CSV whose avatar lies in the current folder, and a GBK tab list whose
    // encoding and separator are found without options. Then a row reaching above the folder,
    // refused with status 1 while the other row is still made. Last, empty input, a wrong command
    // for lack of column names.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The status and case name make each output folder unique, which the check after the loop
        // relies on.
        const QString out = path(QStringLiteral("cards-%1").arg(c.status) + c.name);
        ProgramSetting piped;
        // The test folder, where face.png lies, is the run's working folder, and the list arrives
        // as the standard input bytes.
        piped.workingFolder = m_dir.path();
        piped.input = c.list;
        const ProgramRun run = runProgram({"batch", "-", "-o", out, "--name", "{nickname}"}, piped);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.told))) << run.err.toStdString();
        EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), c.cards);
    }
    const QImage card(path(QStringLiteral("cards-0CSV, an avatar in the current folder/苇舟.png")));
    // Template 1, the default, must show the green face at the centre of its avatar box.
    EXPECT_EQ(card.pixel(avatarBoxOf(*templateAt(1)).center()), qRgb(0, 255, 0));
}

// A list's files stay in its folder: a path that leaves it is refused for its row, which is
// named, unless the member allows it; a template is never looked for in the current folder.
TEST_F(CommandLine, AListsFilesStayInItsFolder)
{
    QImage green(40, 40, QImage::Format_RGB32);
    green.fill(Qt::green);
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    // list holds the member list and its faces, private lies outside it, and elsewhere holds a
    // template of the current folder's.
    ASSERT_TRUE(QDir().mkpath(path("list/faces")));
    ASSERT_TRUE(QDir().mkpath(path("private")));
    ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
    ASSERT_TRUE(green.save(path("list/faces/green.png")));
    ASSERT_TRUE(red.save(path("private/red.png")));
    // link.png points by absolute path at the red face outside the list. near.png points by a
    // relative path at green.png beside it.
    ASSERT_TRUE(QFile::link(path("private/red.png"), path("list/faces/link.png")));
    ASSERT_TRUE(QFile::link(QStringLiteral("green.png"), path("list/faces/near.png")));
    // A named pipe under a template file name, readable and writable by its owner, to check that
    // only regular files are read as templates.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("list/pipe.png")).constData(), 0600), 0);
    // A template of the current folder's is not the list's.
    const QByteArray templateFile
        = writeTemplate(memberTemplate(), cornersPicture().scaled(400, 125));
    // mine.png exists only in elsewhere, so a list naming it must not find it there.
    write(QStringLiteral("elsewhere/mine.png"), templateFile);

    const QString absolute = path("private/red.png");
    const struct
    {
        QString avatar;
        QString templateName;
        // Empty: the card is made, with the green face when the avatar is given.
        QString told;
        bool allowOutside;
    } cases[] = {
        {QStringLiteral("faces/green.png"), {}, {}, false},
        {QStringLiteral("faces/near.png"), {}, {}, false},
        {absolute, {}, QStringLiteral("头像“") + absolute + QStringLiteral("”是绝对路径"), false},
        {QStringLiteral("../private/red.png"), {},
            QStringLiteral("头像“../private/red.png”用了“..”"), false},
        {QStringLiteral("faces/../faces/green.png"), {},
            QStringLiteral("头像“faces/../faces/green.png”用了“..”"), false},
        {QStringLiteral("faces/link.png"), {},
            QStringLiteral("头像“faces/link.png”指向名单所在的文件夹之外"), false},
        {absolute, {}, {}, true},
        {QStringLiteral("faces/link.png"), {}, {}, true},
        {{}, QStringLiteral("pipe.png"),
            QStringLiteral("模版不是普通文件（") + path("list/pipe.png") + QStringLiteral("）"),
            false},
        {{}, QStringLiteral("mine.png"),
            QStringLiteral("模版文件不存在（") + path("list/mine.png") + QStringLiteral("）"),
            false},
        {{}, QStringLiteral("../elsewhere/mine.png"),
            QStringLiteral("模版“../elsewhere/mine.png”用了“..”"), false},
        {{}, QStringLiteral("2"), {}, false},
    };
    // Each case rewrites the same one-row list, so with --name {行号} its card is cards/2.png. A
    // path with .. is refused even when it resolves back inside, as faces/../faces/green.png does.
    // Links are judged by where they lead, so near.png passes and link.png needs --allow-outside.
    for (const auto &c : cases) {
        SCOPED_TRACE((c.avatar + QLatin1Char(' ') + c.templateName).toStdString());
        write(QStringLiteral("list/members.csv"),
            (QStringLiteral("论坛昵称,头像,模版\n苇舟,\"%1\",\"%2\"\n")
                    .arg(c.avatar, c.templateName))
                .toUtf8());
        // Cleared so a card from the previous case cannot pass for this one's.
        QDir(path("cards")).removeRecursively();
        QStringList arguments {
            "batch", path("list/members.csv"), "-o", path("cards"), "--name", "{行号}"};
        if (c.allowOutside)
            arguments << "--allow-outside";
        // elsewhere, which holds mine.png, is passed as the folder the run works in.
        const ProgramRun run = runProgram(arguments, "zh_CN.UTF-8", {}, {}, path("elsewhere"));
        if (c.told.isEmpty()) {
            EXPECT_EQ(run.status, 0) << run.err.toStdString();
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
            const QImage card(path("cards/2.png"));
            // Both allowed cases point at the red face outside the list, and every other made card
            // shows the green one.
            const QRgb expected = c.allowOutside ? qRgb(255, 0, 0) : qRgb(0, 255, 0);
            if (!c.avatar.isEmpty())
                EXPECT_EQ(card.pixel(avatarBoxOf(*templateAt(1)).center()), expected);
            else
                EXPECT_EQ(card.size(), QSize(300, 140));
        } else {
            EXPECT_EQ(run.status, 1);
            // The message starts with the program prefix and the row number, then the reason.
            EXPECT_TRUE(run.err.startsWith(QStringLiteral("namecard: 第 2 行：") + c.told))
                << run.err.toStdString();
            EXPECT_FALSE(QFile::exists(path("cards/2.png")));
        }
    }
}

// The file name pattern's placeholders are read from the pattern only: a nickname that looks
// like one is text.
TEST(FileNames, APlaceholderInALineIsText)
{
    CardLines lines;
    lines[0] = QStringLiteral("{row}{行号}{qq}");
    lines[3] = QStringLiteral("{nickname}");
    const struct
    {
        const char *pattern;
        const char *name;
    } cases[] = {
        {"{论坛昵称}-{行号}", "{row}{行号}{qq}-7"},
        {"{联系QQ}", "{nickname}"},
        {"{QQ}{{row}}", "{nickname}{7}"},
        {"{备注}{row", "{备注}{row"},
    };
    // Placeholders are expanded once, from the pattern only. {论坛昵称} pastes the nickname, braces
    // and all, as text, and {联系QQ} and {QQ} both give the QQ line. Doubled braces keep their outer
    // pair, so {{row}} becomes {7}. An unknown name or an unclosed brace stays as written.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(cli::fillNamePattern(QString::fromUtf8(c.pattern), lines, 7),
            QString::fromUtf8(c.name));
    }
}

// Every help fits a terminal of 80 columns, in Chinese and in English, and wraps only where a
// line may break: an option, a number or a placeholder is never cut in two.
TEST(Help, FitsEightyColumnsAndKeepsEveryWordWhole)
{
    const struct
    {
        QStringList arguments;
        std::vector<const char *> whole;
    } helps[] = {
        {{"--help"}, {"namecard batch --help"}},
        {{"card", "--help"}, {"--signature", "0.5:0.5", ",zoom=1.5", "--strict"}},
        {{"batch", "--help"},
            {"--allow-outside", "{signature}|{个性签名}", "{position}|{论坛职位}", "utf-16le",
                "1.23457E+11", "0.5:0.5", "'-'|“-”"}},
    };
    // Every help, in both languages, must keep each output line within 80 columns as
    // terminalColumns counts them. Each listed word must appear whole, which fails if a wrap split
    // it.
    for (const char *lang : {"zh_CN.UTF-8", "en_US.UTF-8"}) {
        for (const auto &help : helps) {
            SCOPED_TRACE(std::string(lang) + " " + help.arguments.join(' ').toStdString());
            const ProgramRun run = runProgram(help.arguments, lang);
            ASSERT_EQ(run.status, 0);
            for (const QString &line : run.out.split(QLatin1Char('\n')))
                EXPECT_LE(terminalColumns(line), 80) << line.toStdString();
            const bool english = QByteArray(lang).startsWith("en");
            for (const char *word : help.whole) {
                // A word that the two languages write apart: the English one, then the Chinese.
                const QStringList both = QString::fromUtf8(word).split(QLatin1Char('|'));
                // A word without | gives itself as both forms.
                const QString shown = english ? both.front() : both.back();
                EXPECT_TRUE(run.out.contains(shown)) << word;
            }
        }
    }
}

TEST(Help, WrapsBetweenWordsAndChineseCharacters)
{
    const struct
    {
        const char *text;
        int width;
        int indent;
        const char *wrapped;
    } cases[] = {
        {"make one card now", 10, 0, "make one\ncard now"},
        {"make one card now", 14, 4, "make one\n    card now"},
        {"a --allow-outside b", 8, 0, "a\n--allow-outside\nb"},
        {"生成一张名片", 8, 0, "生成一张\n名片"},
        // A closing mark stays with the character before it.
        {"名片，模版", 4, 0, "名\n片，\n模版"},
        {"写作“-”时读取", 8, 0, "写作\n“-”时\n读取"},
        {"short", 80, 2, "short"},
        {"用 {论坛职位} 或", 6, 0, "用\n{论坛职位}\n或"},
    };
    // At width 4, 名片，模版 cannot end a line after 片 because the comma must follow it. 片， moves down
    // and fills the 4 columns by itself. A word wider than the line, like --allow-outside at width
    // 8, stands alone unbroken, and the indent begins every line after the first.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cli::wrapText(QString::fromUtf8(c.text), c.width, c.indent),
            QString::fromUtf8(c.wrapped));
    }
    // Each curly quote counts two columns, like a Chinese character: 2+2+2+2+1+1 = 10.
    EXPECT_EQ(cli::displayWidth(QStringLiteral("“名片”ab")), 10);
}

// The progress line counts the rows done out of the list's, and only the rows done while the
// list's length is not known.
TEST(Progress, ShowsTheRowsDoneOutOfTheTotal)
{
    const struct
    {
        qint64 done;
        qint64 failed;
        qint64 total;
        const char *shown;
        const char *absent;
    } cases[] = {
        {120, 0, 2000, " 120/2000 ", nullptr},
        {2000, 3, 2000, " 2000/2000 ", nullptr},
        {57, 0, -1, " 57 ", "57/"},
    };
    // A total of -1 means the list's length is not known, so only the rows done may show, with no
    // slash after them.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        char *buffer = nullptr;
        std::size_t size = 0;
        // open_memstream collects the stream's output in a buffer, so what the progress line
        // writes can be read back as text.
        std::FILE *stream = open_memstream(&buffer, &size);
        ASSERT_NE(stream, nullptr);
        {
            // The block ends the ProgressLine before the stream is closed, so whatever it writes
            // up to its destruction lands in the buffer.
            cli::ProgressLine line(stream);
            line.show(c.done, c.failed, c.total, 0.5, true);
        }
        // Closing the stream settles buffer and size, and only then are they read. The buffer is
        // released with free, as open_memstream requires.
        std::fclose(stream);
        const QString shown = QString::fromUtf8(buffer, qsizetype(size));
        std::free(buffer);
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.shown))) << shown.toStdString();
        if (c.absent) {
            EXPECT_FALSE(shown.contains(QString::fromUtf8(c.absent))) << shown.toStdString();
        }
        // With failures, their count must appear too, as the 3 failed of 2000 shows.
        if (c.failed > 0) {
            EXPECT_TRUE(shown.contains(QString::number(c.failed))) << shown.toStdString();
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the QGuiApplication is made, which is when Qt picks its platform, so the tests
    // need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // The built-in templates are loaded before any test runs, since many of them call templateAt.
    loadBuiltinTemplates();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
