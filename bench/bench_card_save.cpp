// One PNG card saved as the command line saves it (compose, encode, durable write), against the
// durable write of the same bytes alone, the floor no encoder can go under; and the parts.
// Runs on the offscreen platform: no display.

#include "cardorder.h"
#include "files.h"
#include "stillwriters.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The order every benchmark here uses; replace is set because each iteration of SaveCard saves to
// the same path, and the others pass an empty path since only drawCard reads it.
cli::CardOrder order(const QString &path)
{
    cli::CardOrder order;
    order.lines = {QStringLiteral("苇舟"), QStringLiteral("云径论坛"), QStringLiteral("版主"),
        QStringLiteral("12345678"), QStringLiteral("除了她 不会再爱！")};
    order.format = card::CardFormat::Png;
    order.outputPath = path;
    order.replace = true;
    return order;
}

// Built on the first call and shared, so the workshop's setup is never timed inside a loop.
const cli::CardWorkshop &workshop()
{
    static const cli::CardWorkshop shared;
    return shared;
}

void SaveCard(benchmark::State &state)
{
    // The template begins with "./", so the folder and the durable write land on the working
    // directory's file system.
    QTemporaryDir folder(QStringLiteral("./bench-XXXXXX"));
    const cli::CardOrder card = order(folder.filePath(QStringLiteral("card.png")));
    for (auto _ : state) {
        // A run that does not save is marked failed rather than timed as if the card were written.
        if (workshop().makeCard(card).problem != cli::OrderProblem::None)
            state.SkipWithError("not saved");
    }
}
// Real time, since waiting on the disk for the durable write is not processor time.
BENCHMARK(SaveCard)->Unit(benchmark::kMillisecond)->UseRealTime();

void DurableWriteFloor(benchmark::State &state)
{
    QTemporaryDir folder(QStringLiteral("./bench-XXXXXX"));
    // Encoded once before the loop, from the same card SaveCard composes, so that only the write
    // is timed.
    const QByteArray bytes
        = imaging::encodePng(workshop().drawCard(order({})).convertToFormat(QImage::Format_RGB32));
    const QString path = folder.filePath(QStringLiteral("card.png"));
    for (auto _ : state) {
        if (sys::saveFile(path, bytes).outcome != sys::SaveOutcome::Saved)
            state.SkipWithError("not saved");
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(DurableWriteFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void ComposeCard(benchmark::State &state)
{
    const cli::CardOrder card = order({});
    for (auto _ : state)
        benchmark::DoNotOptimize(workshop().drawCard(card));
}
BENCHMARK(ComposeCard)->Unit(benchmark::kMillisecond);

void EncodePng(benchmark::State &state)
{
    // Converted once outside the loop, as in DurableWriteFloor, so the loop times the encoder
    // alone.
    const QImage card = workshop().drawCard(order({})).convertToFormat(QImage::Format_RGB32);
    for (auto _ : state)
        benchmark::DoNotOptimize(imaging::encodePng(card));
}
BENCHMARK(EncodePng)->Unit(benchmark::kMillisecond);

} // namespace
