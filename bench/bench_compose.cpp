// How long composing a card takes (it runs on every typed character), and saving it.

#include "animatedcard.h"
#include "cardfixture.h"
#include "composition.h"
#include "dialoghost.h"
#include "export.h"
#include "gifwriter.h"
#include "picturefiles.h"
#include "templates.h"
#include "testpictures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <optional>

using ui::animatedCardSource;
using ui::linesPastCard;
using ui::SaveProgress;
using ui::保存名片;
using ui::初始化模版;
using ui::画名片;

namespace {

// The card's units as the window sets them up, with the texts it starts with.
struct Card : CardFixture
{
    Card()
    {
        setTexts({"苇舟", "苇舟小筑", "博主", "123456789", "除了她 不会再爱！"});
        初始化模版(units);
    }
};

QString makeJpeg(const QTemporaryDir &dir, QSize size)
{
    const QImage photo = patternPicture(size);
    const QString path
        = dir.filePath(QString("photo-%1x%2.jpg").arg(size.width()).arg(size.height()));
    photo.save(path, "JPG", 90);
    return path;
}

// Answers every save dialog with one path, as a user saving card after card would.
class SaveTo final : public DialogHost
{
public:
    explicit SaveTo(QString path)
        : m_path(std::move(path))
    {
        widgets::setDialogHost(this);
    }
    ~SaveTo() override { widgets::setDialogHost(nullptr); }
    std::optional<FileDialogAnswer> chooseFile(const FileDialogRequest &) override
    {
        return FileDialogAnswer {m_path, 0};
    }
    void showMessage(QWidget *, const QString &) override { }
    bool openWebAddress(const QUrl &) override { return false; }

private:
    QString m_path;
};

void BM_ComposeBuiltinAvatar(benchmark::State &state)
{
    Card card;
    for (auto _ : state)
        画名片(card.units);
}
BENCHMARK(BM_ComposeBuiltinAvatar);

// A keystroke also looks for lines cut off at the card's edge.
void BM_ComposeAndFindCutLines(benchmark::State &state)
{
    Card card;
    card.units.编辑框6->setText(QString(20, QChar(0x4E00)));
    for (auto _ : state) {
        画名片(card.units);
        benchmark::DoNotOptimize(linesPastCard(card.units));
    }
}
BENCHMARK(BM_ComposeAndFindCutLines);

void BM_ComposeLargeJpegAvatar(benchmark::State &state)
{
    QTemporaryDir dir;
    Card card;
    card.units.编辑框5->setText(makeJpeg(dir, QSize(4000, 3000)));
    for (auto _ : state)
        画名片(card.units);
}
BENCHMARK(BM_ComposeLargeJpegAvatar);

void BM_ComposeAndSaveBmp(benchmark::State &state)
{
    QTemporaryDir dir;
    Card card;
    card.units.编辑框5->setText(makeJpeg(dir, QSize(400, 200)));
    SaveTo host(dir.filePath("card.bmp"));
    for (auto _ : state) {
        画名片(card.units);
        保存名片(card.units);
    }
}
BENCHMARK(BM_ComposeAndSaveBmp);

// Saving with the built-in avatar as a GIF composes one card for each of its five frames and
// reduces them to one palette; the goal is 20 ms.
void BM_SaveAnimatedGif(benchmark::State &state)
{
    QTemporaryDir dir;
    Card card;
    SaveTo host(dir.filePath("card.gif"));
    for (auto _ : state)
        保存名片(card.units);
}
BENCHMARK(BM_SaveAnimatedGif)->Unit(benchmark::kMillisecond);

// A GIF save with a still photo as the avatar is the card the preview shows, one frame: the
// photo is not read again for it, whatever its size (the goal is 15 ms for 0.1 to 50 MP). The
// argument is the photo's megapixels times ten.
void BM_SaveGifWithStillPhoto(benchmark::State &state)
{
    QTemporaryDir dir;
    Card card;
    const double megapixels = double(state.range(0)) / 10;
    const int width = int(std::sqrt(megapixels * 1e6 * 4 / 3));
    card.units.编辑框5->setText(makeJpeg(dir, QSize(width, width * 3 / 4)));
    composeWithAvatar(card.units);
    SaveTo host(dir.filePath("card.gif"));
    for (auto _ : state)
        保存名片(card.units);
}
BENCHMARK(BM_SaveGifWithStillPhoto)->Arg(1)->Arg(120)->Arg(500)->Unit(benchmark::kMillisecond);

// The same without the file: composing the frames, the palette and giflib's encoding. The
// file's size is the counter "bytes" (the goal is 30 KB).
void BM_EncodeAnimatedGif(benchmark::State &state)
{
    Card card;
    QByteArray gif;
    for (auto _ : state)
        gif = card::animatedCardGif(animatedCardSource(card.units));
    state.counters["bytes"] = double(gif.size());
}
BENCHMARK(BM_EncodeAnimatedGif)->Unit(benchmark::kMillisecond);

// Avatars that are slow to read whatever bounds them: a GIF that declares a 2800 × 2800 screen
// and holds 100 frames of one pixel, and 100 frames of 566 × 566 noise.
QByteArray hostileAvatar(int kind)
{
    return kind == 0 ? picturefiles::gifOfTinyFrames(2800, 100)
                     : picturefiles::gifOfNoiseFrames(566, 100);
}

// How long an animated save holds the window's thread with those avatars (the goal is 100 ms;
// the rest is done on a pool thread, whose time the counter "background_ms" gives).
void BM_AnimatedSaveHoldsTheWindow(benchmark::State &state)
{
    QTemporaryDir dir;
    Card card;
    QFile avatar(dir.filePath("avatar.gif"));
    avatar.open(QIODevice::WriteOnly);
    avatar.write(hostileAvatar(int(state.range(0))));
    avatar.close();
    card.units.编辑框5->setText(avatar.fileName());
    画名片(card.units);
    SaveTo host(dir.filePath("card.gif"));
    bool done = false;
    SaveProgress progress;
    progress.working = [&](bool working) {
        done = !working;
    };
    double background = 0;
    for (auto _ : state) {
        done = false;
        QElapsedTimer whole;
        whole.start();
        保存名片(card.units, &progress);
        state.PauseTiming();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        background = std::max(background, double(whole.elapsed()));
        state.ResumeTiming();
    }
    state.counters["background_ms"] = background;
}
BENCHMARK(BM_AnimatedSaveHoldsTheWindow)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_SavePngAndJpeg(benchmark::State &state)
{
    QTemporaryDir dir;
    Card card;
    SaveTo png(dir.filePath(state.range(0) ? "card.jpg" : "card.png"));
    for (auto _ : state)
        保存名片(card.units);
}
BENCHMARK(BM_SavePngAndJpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
