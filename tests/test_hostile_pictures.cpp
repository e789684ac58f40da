// Avatar files made to hurt: each is composed into the card as a user would choose it, and must
// show the built-in avatar (or the picture, where it is a real one) without holding the window
// or taking much memory. The bounds are generous, far above what the benchmarks measure, but far
// below what these files cost when decoding was unbounded. Time is counted as processor time,
// so that a machine busy with other work fails none of them.

#include "assets.h"
#include "cardfixture.h"
#include "composition.h"
#include "picture.h"
#include "picturecache.h"
#include "picturedecoder.h"
#include "picturefiles.h"
#include "templates.h"
#include "testpictures.h"

#include <QBuffer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

enum class Shows { BuiltinAvatar, ThePicture, Either };

struct HostileCase
{
    const char *name;
    std::function<QByteArray()> make;
    Shows shows;
};

// Peak resident memory since the last reset, in bytes over what was resident at the reset.
class PeakMemory
{
public:
    PeakMemory()
    {
        QFile reset("/proc/self/clear_refs");
        m_resettable = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
        m_start = status("VmRSS:");
    }
    bool available() const { return m_resettable && m_start > 0; }
    qint64 growth() const { return status("VmHWM:") - m_start; }

private:
    static qint64 status(const char *field)
    {
        QFile file("/proc/self/status");
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong() * 1024;
        return -1;
    }
    bool m_resettable = false;
    qint64 m_start = 0;
};

// Processor time used by this process's threads and the helpers it has waited for, in
// milliseconds since the start: what the decodes cost, however busy the machine is.
class ProcessorClock
{
public:
    ProcessorClock() { restart(); }
    void restart() { m_start = now(); }
    qint64 elapsed() const { return now() - m_start; }

private:
    static qint64 now()
    {
        qint64 total = 0;
        for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
            rusage usage {};
            ::getrusage(who, &usage);
            for (const timeval &time : {usage.ru_utime, usage.ru_stime})
                total += qint64(time.tv_sec) * 1000 + time.tv_usec / 1000;
        }
        return total;
    }
    qint64 m_start = 0;
};

QByteArray cut(const QByteArray &bytes)
{
    return bytes.left(bytes.size() / 3);
}

// A maker of one of the demanding avatar files that the benchmarks try as well.
std::function<QByteArray()> demanding(const char *name)
{
    return [name] {
        return picturefiles::demandingAvatarFile(name);
    };
}

QByteArray smallBmp()
{
    return encoded(plainPicture(QSize(64, 48), Qt::darkCyan), "BMP");
}

// An uncompressed 24-bit BMP, bottom-up, striped so that it is no single colour.
QByteArray plainBmp(int width, int height)
{
    const qsizetype stride = (qsizetype(width) * 3 + 3) / 4 * 4;
    QByteArray bytes(54 + stride * height, '\0');
    const auto le32 = [&](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    le32(2, quint32(bytes.size()));
    le32(10, 54);
    le32(14, 40);
    le32(18, quint32(width));
    le32(22, quint32(height));
    bytes[26] = 1;
    bytes[28] = 24;
    le32(34, quint32(stride * height));
    for (int y = 0; y < height; ++y) {
        char *row = bytes.data() + 54 + y * stride;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = char(x * 255 / width);
            row[3 * x + 1] = char(y * 255 / height);
            row[3 * x + 2] = char(200);
        }
    }
    return bytes;
}

// A gzip member around the deflate data that qCompress makes, its check left wrong: the
// decoder must stop at its limit long before it would reach the end.
QByteArray svgzBomb()
{
    const QByteArray svg = QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\">")
        + QByteArray(64 << 20, ' ') + "</svg>";
    const QByteArray zlib = qCompress(svg, 9).mid(4);
    return QByteArray("\x1F\x8B\x08\0\0\0\0\0\0\x03", 10) + zlib.mid(2, zlib.size() - 6)
        + QByteArray(8, '\0');
}

const std::vector<HostileCase> &hostileCases()
{
    using picturefiles::jpeg;
    static const std::vector<HostileCase> cases = {
        {"progressive 8000² grey, last scan 2000 times", demanding("repeated-scan JPEG 8000²"),
            Shows::BuiltinAvatar},
        {"progressive 1000² grey, last scan 3000 times",
            [] {
                return picturefiles::withLastScanRepeated(jpeg({1000, 1000, 1, true, 50}), 3000);
            },
            Shows::BuiltinAvatar},
        {"GIF with an 8191² screen", demanding("GIF with an 8191² screen"), Shows::BuiltinAvatar},
        {"GIF without a screen size, its frame 8191²",
            [] { return picturefiles::gifWithScreen(0, 0, 8191, 8191); }, Shows::BuiltinAvatar},
        {"PNG of 8000²", demanding("PNG 8000² grey"), Shows::BuiltinAvatar},
        {"12-MP JPEG", demanding("12-MP JPEG"), Shows::ThePicture},
        {"12-MP progressive JPEG", demanding("12-MP progressive JPEG"), Shows::ThePicture},
        {"50-MP JPEG", demanding("50-MP JPEG"), Shows::ThePicture},
        // Its coefficients alone would take 150 MB.
        {"50-MP progressive JPEG", demanding("50-MP progressive JPEG"), Shows::BuiltinAvatar},
        {"CMYK JPEG",
            [] {
                return jpeg({300, 200, 4, false});
            },
            Shows::ThePicture},
        {"truncated JPEG",
            [] {
                return cut(jpeg({1200, 900, 3, false}));
            },
            Shows::Either},
        {"truncated progressive JPEG",
            [] {
                return cut(jpeg({1200, 900, 3, true}));
            },
            Shows::Either},
        {"truncated PNG",
            [] {
                return cut(picturefiles::png({1200, 900}));
            },
            Shows::BuiltinAvatar},
        {"truncated GIF", [] { return cut(picturefiles::gifWithScreen(64, 64)); },
            Shows::BuiltinAvatar},
        {"truncated BMP", [] { return cut(smallBmp()); }, Shows::Either},
        // Ordinary photos, drawn with memory that follows the avatar rather than the picture.
        {"24-MP progressive JPEG",
            [] {
                return jpeg({6000, 4000, 3, true});
            },
            Shows::ThePicture},
        {"20-MP PNG",
            [] {
                return picturefiles::png({5472, 3648});
            },
            Shows::ThePicture},
        {"16-MP BMP", [] { return plainBmp(4000, 4000); }, Shows::ThePicture},
        {"SVGZ that inflates to 64 MB", svgzBomb, Shows::BuiltinAvatar},
    };
    return cases;
}

constexpr qint64 GenerousTimeMs = 3000 * imaging::SanitizerSlowdown;
constexpr qint64 GenerousMemory = qint64(160) << 20;

} // namespace

class HostilePictures : public ::testing::TestWithParam<size_t>
{
protected:
    void SetUp() override
    {
        ui::初始化模版(units);
        units.编辑框5->clear();
        ui::画名片(units);
        builtin = fixture.shown().copy(box);
    }

    CardFixture fixture;
    ui::CardUnits &units = fixture.units;
    const QRect box {12, 32, 90, 90};
    QImage builtin;
};

TEST_P(HostilePictures, ShowWhatTheyShouldWithinBoundedTimeAndMemory)
{
    const HostileCase &hostile = hostileCases().at(GetParam());
    QTemporaryDir dir;
    const QString path = dir.filePath("avatar");
    ASSERT_TRUE(picturefiles::writeFile(path, hostile.make())) << hostile.name;

    const PeakMemory memory;
    ProcessorClock clock;
    units.编辑框5->setText(path);
    ui::画名片(units);
    // The window's card is composed at once, with what is at hand: nothing is decoded here.
    EXPECT_EQ(fixture.shown().copy(box), builtin) << hostile.name;
    units.document.pictures().waitUntilSettled();
    ui::画名片(units);
    const qint64 elapsed = clock.elapsed();
    const qint64 grown = memory.growth();

    const QImage shown = fixture.shown().copy(box);
    if (hostile.shows == Shows::BuiltinAvatar) {
        EXPECT_EQ(shown, builtin) << hostile.name;
    } else if (hostile.shows == Shows::ThePicture) {
        EXPECT_NE(shown, builtin) << hostile.name;
    }
    EXPECT_EQ(fixture.shown().size(), QSize(300, 140)) << hostile.name;
    EXPECT_LT(elapsed, GenerousTimeMs) << hostile.name;
    if (memory.available()) {
        EXPECT_LT(grown, GenerousMemory) << hostile.name << ": " << (grown >> 20) << " MB";
    }

    // Refused or not, the file is decoded once: composing again is a lookup.
    clock.restart();
    for (int i = 0; i < 20; ++i)
        ui::画名片(units);
    EXPECT_LT(clock.elapsed(), GenerousTimeMs) << hostile.name;
    EXPECT_EQ(fixture.shown().copy(box), shown) << hostile.name;
}

INSTANTIATE_TEST_SUITE_P(Avatar, HostilePictures,
    ::testing::Range(size_t(0), hostileCases().size()),
    [](const ::testing::TestParamInfo<size_t> &info) {
        return "case" + std::to_string(info.param);
    });

// Whatever the path names when it is opened, only a regular file is read, and nothing blocks:
// a FIFO without a writer, a device, a folder.
TEST(HostilePaths, WhatIsOpenedIsCheckedBeforeItIsRead)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    card::PictureCache cache;
    for (const QString &path : {fifo, QString("/dev/zero"), QString("/dev/null"), dir.path()}) {
        ProcessorClock clock;
        // The cache is asked directly, as if the path had been a file when the card checked it.
        EXPECT_TRUE(cache.fromFile(path, QSize(90, 90)).pending) << qPrintable(path);
        cache.waitUntilSettled();
        const card::PictureCache::Lookup known = cache.fromFile(path, QSize(90, 90));
        EXPECT_TRUE(known.picture.isNull()) << qPrintable(path);
        EXPECT_EQ(known.problem,
            path == dir.path() ? imaging::PictureProblem::Folder
                               : imaging::PictureProblem::NotAFile)
            << qPrintable(path);
        EXPECT_TRUE(imaging::readPictureFile(path).picture.isNull()) << qPrintable(path);
        EXPECT_FALSE(sys::readRegularFile(path, 1 << 20)) << qPrintable(path);
        EXPECT_LT(clock.elapsed(), GenerousTimeMs) << qPrintable(path);
    }
    // A file larger than any picture that may be read is not read at all.
    const QString big = dir.filePath("big.bmp");
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(imaging::PictureFileLimit + 1));
    file.close();
    EXPECT_FALSE(sys::readRegularFile(big, imaging::PictureFileLimit));
    EXPECT_TRUE(sys::readRegularFile(big, imaging::PictureFileLimit + 1));
}

// An SVG that names other files: itself (which once recursed until the program crashed), a FIFO
// (which once blocked the decoding thread for good), and a private picture beside it (which
// once was drawn into the card). Whatever it names, the program answers in time and draws
// nothing but the document's own shapes.
TEST(HostileSvg, NamesNoFileTheCardCanShow)
{
    QTemporaryDir dir;
    const QString privatePicture = dir.filePath("private.png");
    QImage green(64, 64, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(privatePicture));
    const QString fifo = dir.filePath("fifo.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString self = dir.filePath("avatar.svg");

    const auto document = [](const QString &href) {
        return QStringLiteral(
            "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
            "width='40' height='40'><rect width='40' height='40' fill='#ff0000'/>"
            "<image x='a>b' width='40' height='40' xlink:href='%1'/>"
            "<image width='40' height='40' href='%1'></image></svg>")
            .arg(href);
    };
    for (const QString &href : {self, QUrl::fromLocalFile(self).toString(), fifo, privatePicture,
             QUrl::fromLocalFile(privatePicture).toString()}) {
        const QString text = document(href);
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        for (const QByteArray &bytes : {text.toUtf8(), QByteArray(utf16.encode(text))}) {
            ASSERT_TRUE(picturefiles::writeFile(self, bytes));
            ProcessorClock clock;
            const imaging::PictureFile file = imaging::readPictureFile(self, QSize(40, 40));
            EXPECT_LT(clock.elapsed(), GenerousTimeMs) << qPrintable(href);
            const QImage image = file.picture.image();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    ASSERT_NE(image.pixel(x, y), qRgb(0, 255, 0))
                        << qPrintable(href) << " drawn at " << x << "," << y;
        }
    }
}
