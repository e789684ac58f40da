// The real decoding helper under its filter: members' pictures of every family it decodes come
// back whole, and the helpers running at once share one memory ceiling; the helper loaded ahead
// serves many pictures, in a row and at once, says when one runs past its limits, is loaded
// again when lost, and tells once that it cannot confine itself. A process of its own: nothing
// here may follow a test that ends the program's helpers for good.

#include "coveringpicture.h"
#include "formatdecoders.h"
#include "helperdecoding.h"
#include "otherpicturefiles.h"
#include "picturedecoder.h"
#include "testpictures.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Pictures of every family the helper decodes, at the sizes members' files have, decoded
// through the real helper under its filter: each comes back whole.
namespace members {

// An animation of mirrored gradients, lossy at libwebp's fastest settings.
QByteArray animatedWebp(QSize size, int frames)
{
    std::vector<QImage> mirrored;
    QImage frame = patternPicture(size);
    for (int i = 0; i < frames; ++i) {
        frame = frame.mirrored(i % 2 == 0, i % 2 == 1);
        mirrored.push_back(frame);
    }
    picturefiles::WebpEncoding encoding;
    encoding.lossless = false;
    encoding.quality = 60;
    encoding.method = 0;
    return picturefiles::animatedWebp(mirrored, 100, encoding);
}

// An RGB TIFF in strips, as cameras and scanners write them.
QByteArray tiff(QSize size)
{
    return picturefiles::tiff(patternPicture(size), {size});
}

// Empty when this machine's libheif has no encoder for the codec. Encoded at the encoders'
// fastest settings: the decode is what is tried.
QByteArray heif(QSize size, picturefiles::HeifCodec codec)
{
    return picturefiles::heif(patternPicture(size), codec, {50, true});
}

// A drawing of its own size with gradients, shapes and a line of text.
QByteArray svg(QSize size)
{
    return QStringLiteral(
        "<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%2' viewBox='0 0 %1 %2'>"
        "<defs><linearGradient id='g' x1='0' y1='0' x2='1' y2='1'>"
        "<stop offset='0' stop-color='#2060c0'/><stop offset='1' stop-color='#f0a040'/>"
        "</linearGradient><radialGradient id='r'><stop offset='0' stop-color='#fff'/>"
        "<stop offset='1' stop-color='#fff' stop-opacity='0'/></radialGradient></defs>"
        "<rect width='%1' height='%2' fill='url(#g)'/>"
        "<circle cx='%3' cy='%4' r='%4' fill='url(#r)'/>"
        "<text x='100' y='%4' font-size='300' fill='#000'>名片 Ag</text></svg>")
        .arg(size.width())
        .arg(size.height())
        .arg(size.width() / 2)
        .arg(size.height() / 2)
        .toUtf8();
}

} // namespace members

TEST(RealHelper, DecodesMembersPicturesOfEveryFamilyUnderItsFilter)
{
    enum class Way {
        // The first frame, stretched into the avatar's box.
        Stretched,
        // Its shape kept, covering the avatar's box, as cropping frames it.
        Covering,
        // Every frame of an animation, as the animated card takes them.
        Frames,
    };
    const QSize box(90, 90);
    // Each file is made once, and tried each way.
    const QByteArray webp512 = members::animatedWebp({512, 512}, 3);
    const QByteArray webp1024 = members::animatedWebp({1024, 1024}, 3);
    const QByteArray tiff = members::tiff({4000, 3000});
    const QByteArray svg = members::svg({4000, 3000});
    const QByteArray avif = members::heif({1280, 960}, picturefiles::HeifCodec::Av1);
    const QByteArray heic = members::heif({1280, 960}, picturefiles::HeifCodec::Hevc);
    const struct
    {
        const char *name;
        const QByteArray &bytes;
        Way way;
    } cases[] = {
        {"animated WebP 512 px", webp512, Way::Stretched},
        {"animated WebP 512 px, its frames", webp512, Way::Frames},
        {"animated WebP 1024 px", webp1024, Way::Stretched},
        {"animated WebP 1024 px, its frames", webp1024, Way::Frames},
        {"animated WebP 1024 px, cropped", webp1024, Way::Covering},
        {"12-MP TIFF", tiff, Way::Stretched},
        {"12-MP TIFF, cropped", tiff, Way::Covering},
        {"SVG 4000 × 3000", svg, Way::Stretched},
        {"SVG 4000 × 3000, cropped", svg, Way::Covering},
        {"AVIF 1280 × 960", avif, Way::Stretched},
        {"AVIF 1280 × 960, cropped", avif, Way::Covering},
        {"HEIC 1280 × 960", heic, Way::Stretched},
        {"HEIC 1280 × 960, cropped", heic, Way::Covering},
    };
    for (const auto &picture : cases) {
        if (picture.bytes.isEmpty()) {
            // Only an encoder this machine's libheif lacks leaves a file unmade.
            EXPECT_TRUE(QByteArray(picture.name).contains("AVIF")
                || QByteArray(picture.name).contains("HEIC"))
                << picture.name;
            continue;
        }
        imaging::DecodeProblem problem = imaging::DecodeProblem::Damaged;
        switch (picture.way) {
        case Way::Stretched: {
            const QImage image = imaging::decodePicture(picture.bytes, box, {}, &problem);
            EXPECT_FALSE(image.isNull()) << picture.name;
            EXPECT_EQ(problem, imaging::DecodeProblem::None) << picture.name;
            break;
        }
        case Way::Covering: {
            const QImage image = imaging::decodeCovering(picture.bytes, box, {}, &problem);
            EXPECT_EQ(problem, imaging::DecodeProblem::None) << picture.name;
            ASSERT_FALSE(image.isNull()) << picture.name;
            EXPECT_GE(image.width(), box.width()) << picture.name;
            EXPECT_GE(image.height(), box.height()) << picture.name;
            break;
        }
        case Way::Frames: {
            const imaging::WebpFrames frames = imaging::webpAnimationFrames(
                picture.bytes, box, 100, 4096, qint64(32) << 20, std::chrono::seconds(3));
            EXPECT_EQ(frames.frames.size(), 3u) << picture.name;
            EXPECT_EQ(frames.delaysMs, std::vector<int>(frames.frames.size(), 100)) << picture.name;
            break;
        }
        }
    }
}

struct HelperSeen
{
    // Running helpers at once.
    int count = 0;
    // The most address space one of them could still map.
    qint64 largestRoom = 0;
};

QByteArray procFile(const QString &pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid, QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A live process of the helper's program, and its parent.
struct HelperProcess
{
    QByteArray pid;
    QByteArray parent;
    // The helper loaded ahead, or a process forked from it: they have its arguments.
    bool served = false;
};

std::vector<HelperProcess> helperProcesses()
{
    std::vector<HelperProcess> found;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QByteArray stat = procFile(pid, "stat");
        const qsizetype end = stat.lastIndexOf(')');
        if (end < 0 || !stat.contains("(namecard-pictur"))
            continue;
        const QList<QByteArray> fields = stat.mid(end + 2).split(' ');
        if (fields.size() < 2 || fields[0] == "Z" || fields[0] == "X")
            continue;
        found.push_back({pid.toLatin1(), fields[1], procFile(pid, "cmdline").contains("--serve")});
    }
    return found;
}

// The helper this process has loaded ahead, if one runs: its process id, else 0.
pid_t loadedHelper()
{
    const QByteArray ownPid = QByteArray::number(::getpid());
    for (const HelperProcess &process : helperProcesses())
        if (process.served && process.parent == ownPid)
            return process.pid.toInt();
    return 0;
}

// The helpers that decode for this process now (started for one picture, or forked from the
// helper loaded ahead), and the room under each one's address-space ceiling.
HelperSeen helpersRunningNow()
{
    HelperSeen seen;
    const QByteArray ownPid = QByteArray::number(::getpid());
    const QByteArray server = QByteArray::number(loadedHelper());
    for (const HelperProcess &process : helperProcesses()) {
        const bool decoding = process.parent == ownPid ? !process.served : process.parent == server;
        if (!decoding)
            continue;
        ++seen.count;
        const QString pid = QString::fromLatin1(process.pid);
        qint64 ceiling = -1, mapped = -1;
        for (const QByteArray &line : procFile(pid, "limits").split('\n'))
            if (line.startsWith("Max address space"))
                ceiling = line.simplified().split(' ').value(3).toLongLong();
        for (const QByteArray &line : procFile(pid, "status").split('\n'))
            if (line.startsWith("VmSize:"))
                mapped = line.simplified().split(' ').value(1).toLongLong() * 1024;
        if (ceiling > 0 && mapped > 0)
            seen.largestRoom = std::max(seen.largestRoom, ceiling - mapped);
    }
    return seen;
}

} // namespace

// Decodes on every core share one memory ceiling: no more helpers run at once than it is cut
// into, and none may map more than its share.
TEST(RealHelper, HelpersRunningAtOnceShareOneMemoryCeiling)
{
    const QByteArray photo = members::tiff({4000, 3000});
    ASSERT_FALSE(photo.isEmpty());
    std::atomic<bool> done = false;
    HelperSeen most;
    std::thread watching([&] {
        while (!done) {
            const HelperSeen now = helpersRunningNow();
            most.count = std::max(most.count, now.count);
            most.largestRoom = std::max(most.largestRoom, now.largestRoom);
            std::this_thread::sleep_for(2ms);
        }
    });
    std::vector<std::thread> decoding;
    std::atomic<int> decoded = 0;
    for (int i = 0; i < 2 * imaging::HelpersAtOnce; ++i)
        decoding.emplace_back([&] {
            if (!imaging::decodePicture(photo, QSize(90, 90)).isNull())
                ++decoded;
        });
    for (std::thread &thread : decoding)
        thread.join();
    done = true;
    watching.join();
    EXPECT_EQ(decoded, 2 * imaging::HelpersAtOnce);
    EXPECT_GE(most.count, 1);
    EXPECT_LE(most.count, imaging::HelpersAtOnce);
    if (imaging::SanitizerSlowdown == 1) {
        EXPECT_GT(most.largestRoom, 0);
        // The room a helper has left is at most its share, and what it has unmapped since.
        EXPECT_LE(most.largestRoom, imaging::HelperAddressSpaceShare + (qint64(64) << 20));
    }
}

namespace {

// A still WebP, as most WebP avatars are.
QByteArray stillWebp(QSize size)
{
    return picturefiles::webp(patternPicture(size), false);
}

bool decodesWhole(const QByteArray &bytes)
{
    imaging::DecodeProblem problem = imaging::DecodeProblem::Damaged;
    const QImage image = imaging::decodePicture(bytes, QSize(90, 90), {}, &problem);
    return !image.isNull() && problem == imaging::DecodeProblem::None;
}

// The processes this one has started and collected: one started for a single picture is among
// them, the helper loaded ahead (never collected while it runs) and its own are not. Each
// program started maps its libraries, with hundreds of page faults.
long collectedChildrenFaults()
{
    rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_minflt;
}

} // namespace

// Avatars one after another and on several threads at once are each decoded in a process
// forked from the one helper loaded ahead: none starts the helper's program again.
TEST(LoadedHelper, DecodesManyPicturesInARowAndAtOnce)
{
    const QByteArray pictures[] = {
        stillWebp({256, 256}),
        members::tiff({256, 256}),
        members::svg({256, 256}),
        members::animatedWebp({256, 256}, 2),
    };
    imaging::warmDecodingHelper();
    ASSERT_TRUE(decodesWhole(pictures[0]));
    const pid_t helper = loadedHelper();
    ASSERT_GT(helper, 0);
    const long faults = collectedChildrenFaults();

    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(decodesWhole(pictures[i % std::size(pictures)])) << i;
    std::atomic<int> decoded = 0;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back([&, thread] {
            for (int i = 0; i < 6; ++i)
                decoded += decodesWhole(pictures[(thread + i) % std::size(pictures)]) ? 1 : 0;
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(decoded, 24);

    EXPECT_EQ(loadedHelper(), helper);
    EXPECT_EQ(collectedChildrenFaults(), faults) << "a helper was started for one picture";
}

// A decode that runs past its processor time, or whose picture needs more memory than a
// helper's share, still says so when it runs in a process forked from the helper loaded ahead.
TEST(LoadedHelper, AForkedDecodePastItsLimitsSaysSo)
{
    const QByteArray photo = members::tiff({4000, 3000});
    const QByteArray drawing = members::svg({400, 300});
    ASSERT_FALSE(photo.isEmpty());
    imaging::warmDecodingHelper();
    const long faults = collectedChildrenFaults();

    imaging::DecodeBudget hurried;
    hurried.time = 1ms;
    imaging::DecodeProblem problem = imaging::DecodeProblem::None;
    EXPECT_TRUE(imaging::decodePicture(photo, QSize(90, 90), hurried, &problem).isNull());
    EXPECT_EQ(problem, imaging::DecodeProblem::TooSlow);

    if (imaging::SanitizerSlowdown == 1) {
        // The budget allows it, the helper's share of the memory ceiling does not: a drawing
        // drawn at 16000 × 12000 takes 768 MB.
        imaging::DecodeBudget generous;
        generous.memoryBytes = qint64(4) << 30;
        generous.pixels = qint64(1) << 31;
        problem = imaging::DecodeProblem::None;
        EXPECT_TRUE(
            imaging::decodePicture(drawing, QSize(16000, 12000), generous, &problem).isNull());
        EXPECT_EQ(problem, imaging::DecodeProblem::TooLarge);
    }
    EXPECT_GT(loadedHelper(), 0);
    EXPECT_EQ(collectedChildrenFaults(), faults) << "a helper was started for one picture";
}

// The helper loaded ahead killed between two decodes: the next decode still comes back, from a
// helper loaded again, and the lost one is collected.
TEST(LoadedHelper, AHelperKilledBetweenTwoDecodesIsLoadedAgain)
{
    const QByteArray picture = stillWebp({256, 256});
    ASSERT_TRUE(decodesWhole(picture));
    const pid_t helper = loadedHelper();
    ASSERT_GT(helper, 0);
    ASSERT_EQ(::kill(helper, SIGKILL), 0);
    // Until it has ended: it is left for this process to collect.
    for (int i = 0; i < 1000; ++i) {
        const QByteArray state = procFile(QString::number(helper), "stat");
        if (state.mid(state.lastIndexOf(')') + 2, 1) == "Z")
            break;
        std::this_thread::sleep_for(10ms);
    }

    EXPECT_TRUE(decodesWhole(picture));
    const pid_t again = loadedHelper();
    EXPECT_GT(again, 0);
    EXPECT_NE(again, helper);
    EXPECT_EQ(::waitpid(helper, nullptr, WNOHANG), -1) << "the lost helper was not collected";
    EXPECT_TRUE(decodesWhole(picture));
    EXPECT_EQ(loadedHelper(), again);
}

// Where the system refuses every seccomp filter (here a filter of this test's own forbids
// loading one), the helper cannot confine itself: nothing is decoded, and it is said once.
TEST(LoadedHelperDeathTest, AHelperThatCannotConfineItselfIsToldOnce)
{
    if (imaging::SanitizerSlowdown > 1)
        GTEST_SKIP() << "the sanitizers' builds keep the limits only";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto decodeWithoutSeccomp = [] {
        scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(seccomp), 0);
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(prctl), 1,
            SCMP_A0(SCMP_CMP_EQ, PR_SET_SECCOMP));
        if (seccomp_load(filter) != 0)
            ::_exit(10);
        static int told = 0;
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            told += text.contains(QLatin1String("cannot confine")) ? 1 : 0;
            std::fprintf(stderr, "%s\n", qPrintable(text));
        });
        const QByteArray picture = stillWebp({64, 64});
        for (int i = 0; i < 3; ++i) {
            imaging::DecodeProblem problem = imaging::DecodeProblem::None;
            if (!imaging::decodePicture(picture, QSize(90, 90), {}, &problem).isNull()
                || problem != imaging::DecodeProblem::Unsupported)
                ::_exit(11);
        }
        ::_exit(told == 1 ? 0 : 12);
    };
    EXPECT_EXIT(decodeWithoutSeccomp(), ::testing::ExitedWithCode(0), "cannot confine itself");
}
