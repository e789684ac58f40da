// The real decoding helper under its filter: members' pictures of every family it decodes come
// back whole, and the helpers running at once share one memory ceiling. A process of its own:
// nothing here may follow a test that ends the program's helpers for good.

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
#include <gtest/gtest.h>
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

// The helpers this process runs now (its live children of the helper's name), and the room
// under each one's address-space ceiling.
HelperSeen helpersRunningNow()
{
    HelperSeen seen;
    const QByteArray ownPid = QByteArray::number(::getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QByteArray stat = procFile(pid, "stat");
        const qsizetype end = stat.lastIndexOf(')');
        if (end < 0 || !stat.contains("(namecard-pictur"))
            continue;
        const QList<QByteArray> fields = stat.mid(end + 2).split(' ');
        if (fields.size() < 2 || fields[0] == "Z" || fields[1] != ownPid)
            continue;
        ++seen.count;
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
