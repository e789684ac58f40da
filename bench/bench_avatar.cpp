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
        初始化模版(units);
    }
};

QByteArray hugePng()
{
    picturefiles::PngLayout layout;
    layout.width = layout.height = 8000;
    layout.colourType = PNG_COLOR_TYPE_GRAY;
    return picturefiles::png(layout);
}

QByteArray picture(int which)
{
    using picturefiles::jpeg;
    switch (which) {
    case 0:
        return jpeg({4000, 3000, 3, false});
    case 1:
        return jpeg({4000, 3000, 3, true});
    case 2:
        return jpeg({8160, 6120, 3, false});
    case 3:
        return picturefiles::withLastScanRepeated(jpeg({8000, 8000, 1, true, 50}), 2000);
    case 4:
        return picturefiles::gifWithScreen(8191, 8191);
    case 5:
        return hugePng();
    case 6:
        return jpeg({6000, 4000, 3, false});
    case 7:
        return jpeg({6000, 4000, 3, true});
    case 8:
        return picturefiles::png({5472, 3648});
    default:
        return jpeg({8160, 6120, 3, true});
    }
}

const char *const pictureNames[]
    = {"12MP_jpeg", "12MP_progressive_jpeg", "50MP_jpeg", "repeated_scan_jpeg", "huge_screen_gif",
        "png_8000x8000", "24MP_jpeg", "24MP_progressive_jpeg", "20MP_png", "50MP_progressive_jpeg"};

void BM_FirstCompositionWithNewAvatar(benchmark::State &state)
{
    const QByteArray bytes = picture(int(state.range(0)));
    state.SetLabel(pictureNames[state.range(0)]);
    QTemporaryDir dir;
    Card card;
    int counter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = dir.filePath(QString("avatar%1").arg(counter++));
        picturefiles::writeFile(path, bytes);
        QFile::remove(dir.filePath(QString("avatar%1").arg(counter - 2)));
        state.ResumeTiming();
        card.units.编辑框5->setText(path);
        画名片(card.units);
        state.PauseTiming();
        // The decode started runs off this thread; it ends before the next file is chosen.
        avatarPictures().waitUntilSettled();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstCompositionWithNewAvatar)
    ->DenseRange(0, 9)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// From choosing the file until its picture is on the card: the decode off the window's thread
// and the composition that shows it.
void BM_TimeUntilOnTheCard(benchmark::State &state)
{
    const QByteArray bytes = picture(int(state.range(0)));
    state.SetLabel(pictureNames[state.range(0)]);
    QTemporaryDir dir;
    Card card;
    int counter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = dir.filePath(QString("avatar%1").arg(counter++));
        picturefiles::writeFile(path, bytes);
        QFile::remove(dir.filePath(QString("avatar%1").arg(counter - 2)));
        state.ResumeTiming();
        card.units.编辑框5->setText(path);
        画名片(card.units);
        avatarPictures().waitUntilSettled();
        画名片(card.units);
        if (avatarFilePath(card.units) != path)
            state.SkipWithError("the picture did not reach the card");
    }
}
BENCHMARK(BM_TimeUntilOnTheCard)
    ->Arg(6)
    ->Arg(7)
    ->Arg(8)
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_CompositionWithCachedAvatar(benchmark::State &state)
{
    QTemporaryDir dir;
    Card card;
    const QString path = dir.filePath("photo.jpg");
    picturefiles::writeFile(path, picture(0));
    card.units.编辑框5->setText(path);
    画名片(card.units);
    avatarPictures().waitUntilSettled();
    画名片(card.units);
    for (auto _ : state)
        画名片(card.units);
}
BENCHMARK(BM_CompositionWithCachedAvatar)->Unit(benchmark::kMicrosecond);

} // namespace
