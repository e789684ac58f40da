// What a new avatar file costs the window's thread: the first composition with a phone photo,
// with the hostile files that used to hold the window (the decode itself runs elsewhere), the
// time until the picture is on the card, and a composition once it is cached. Each first
// composition uses a fresh file, so the picture cache cannot answer it.

#include "cardfixture.h"
#include "composition.h"
#include "picturecache.h"
#include "picturefiles.h"
#include "templates.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <png.h>

namespace {

struct Card : CardFixture
{
    Card()
    {
        setTexts({"苇舟", "苇舟小筑", "博主", "123456789", "除了她 不会再爱！"});
        ui::初始化模版(units);
    }
};

// Writes the bytes as a new file each time, so that no cache knows it, and removes the one
// before the last.
QString newAvatarFile(const QTemporaryDir &dir, int &counter, const QByteArray &bytes)
{
    const QString path = dir.filePath(QString("avatar%1").arg(counter++));
    picturefiles::writeFile(path, bytes);
    QFile::remove(dir.filePath(QString("avatar%1").arg(counter - 2)));
    return path;
}

// Chooses a new copy of a demanding file as the avatar on every iteration. Timed: the window's
// thread alone, or also the decode off it and the composition that shows its picture.
enum class Timed { WindowThread, UntilOnTheCard };

void chooseNewAvatars(benchmark::State &state, Timed timed)
{
    const picturefiles::DemandingFile &file
        = picturefiles::demandingAvatarFiles().at(std::size_t(state.range(0)));
    const QByteArray bytes = file.make();
    state.SetLabel(file.name);
    QTemporaryDir dir;
    Card card;
    int counter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = newAvatarFile(dir, counter, bytes);
        state.ResumeTiming();
        card.units.编辑框5->setText(path);
        ui::画名片(card.units);
        if (timed == Timed::WindowThread) {
            // The decode started runs off this thread; it ends before the next file is chosen.
            state.PauseTiming();
            card.units.document.pictures().waitUntilSettled();
            state.ResumeTiming();
            continue;
        }
        card.units.document.pictures().waitUntilSettled();
        ui::画名片(card.units);
        if (card.units.document.shownAvatarPath() != path)
            state.SkipWithError("the picture did not reach the card");
    }
}

void BM_FirstCompositionWithNewAvatar(benchmark::State &state)
{
    chooseNewAvatars(state, Timed::WindowThread);
}
BENCHMARK(BM_FirstCompositionWithNewAvatar)
    ->DenseRange(0, int(picturefiles::demandingAvatarFiles().size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// From choosing the file until its picture is on the card: the decode off the window's thread
// and the composition that shows it.
void BM_TimeUntilOnTheCard(benchmark::State &state)
{
    chooseNewAvatars(state, Timed::UntilOnTheCard);
}
// The 24-MP baseline and progressive JPEGs, the 20-MP PNG, the 12- and 50-MP baseline JPEGs.
BENCHMARK(BM_TimeUntilOnTheCard)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(0)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_CompositionWithCachedAvatar(benchmark::State &state)
{
    QTemporaryDir dir;
    Card card;
    const QString path = dir.filePath("photo.jpg");
    picturefiles::writeFile(path, picturefiles::demandingAvatarFile("12-MP JPEG"));
    card.units.编辑框5->setText(path);
    ui::画名片(card.units);
    card.units.document.pictures().waitUntilSettled();
    ui::画名片(card.units);
    for (auto _ : state)
        ui::画名片(card.units);
}
BENCHMARK(BM_CompositionWithCachedAvatar)->Unit(benchmark::kMicrosecond);

} // namespace
