// What files read back cost the window's thread: opening a saved card (a plain one, one whose
// picture is 4800 × 4800, one whose image data inflates far past its last row), importing a
// template (plain, and with such a tail), and building the templates at start with 200 of the
// member's of 4 MB each against none. The figure is the longest the window's thread is held
// (window_ms: the longest single call or event on it, which must stay under a frame, 16 ms),
// beside the time until the card or template arrives (arrived_ms); for the start, the time and
// the memory that stays (kept_MB).

#include "benchapplication.h"
#include "cardexport.h"
#include "cardfixture.h"
#include "cardmetadata.h"
#include "cardopener.h"
#include "composition.h"
#include "fakedialoghost.h"
#include "membertemplates.h"
#include "picturefiles.h"
#include "templateactions.h"
#include "templatebackground.h"
#include "templatefile.h"
#include "templates.h"
#include "templatestore.h"
#include "temporarydatahome.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <benchmark/benchmark.h>
#include <functional>
#include <unistd.h>

using ui::CardOpener;
using ui::TemplateActions;
using ui::初始化模版;
using ui::画名片;

using card::backgroundDecodeCount;
using card::BuiltinTemplateCount;
using card::CardFormat;
using card::CardRecipe;
using card::templateFolder;
using card::withTemplateSettings;
using card::writeTemplate;
using card::模版信息;
using card::模版表;

namespace {

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / 1048576.0
                             : 0;
}

// Runs start on the window's thread, then its events until done says so: the longest single
// stretch the thread was held, and the time until done.
struct Held
{
    double windowMs = 0;
    double arrivedMs = 0;
};
Held measureWindowThread(const std::function<void()> &start, const std::function<bool()> &done)
{
    QElapsedTimer whole;
    whole.start();
    QElapsedTimer stretch;
    stretch.start();
    start();
    double longest = double(stretch.nsecsElapsed()) / 1e6;
    while (!done()) {
        QThread::usleep(200);
        stretch.restart();
        QCoreApplication::processEvents();
        longest = std::max(longest, double(stretch.nsecsElapsed()) / 1e6);
    }
    return {longest, double(whole.nsecsElapsed()) / 1e6};
}

// The longest the window's thread was held and the latest the result arrived, over the runs;
// each run's time is how long the window's thread was held.
struct WorstHeld
{
    Held worst;

    void take(const Held &held, benchmark::State &state)
    {
        worst.windowMs = std::max(worst.windowMs, held.windowMs);
        worst.arrivedMs = std::max(worst.arrivedMs, held.arrivedMs);
        state.SetIterationTime(held.windowMs / 1000);
    }

    void report(benchmark::State &state, qsizetype fileBytes) const
    {
        state.counters["window_ms"] = worst.windowMs;
        state.counters["arrived_ms"] = worst.arrivedMs;
        state.counters["file_KB"] = double(fileBytes) / 1024;
    }
};

CardRecipe sampleRecipe()
{
    CardRecipe recipe;
    recipe.lines = {QStringLiteral("苇舟"), QStringLiteral("苇舟小筑"), QStringLiteral("博主"),
        QStringLiteral("123456789"), QStringLiteral("除了她 不会再爱！")};
    recipe.templateName = QStringLiteral("名片模版2");
    recipe.templatePosition = 2;
    return recipe;
}

// 0: a card as the window saves it; 1: a 4800 × 4800 picture with a recipe (about 90 KB);
// 2: a card whose image data inflates 2 GB past its last row (about 2 MB).
QByteArray cardFile(int kind)
{
    picturefiles::PngLayout layout;
    layout.width = kind == 1 ? 4800 : 300;
    layout.height = kind == 1 ? 4800 : 140;
    QByteArray png = picturefiles::png(layout);
    if (kind == 2)
        png = picturefiles::withInflatingTail(png, qint64(2) << 30);
    return card::metadata::withRecipe(png, CardFormat::Png, sampleRecipe());
}

void BM_WindowThreadOpeningCard(benchmark::State &state)
{
    CardFixture card;
    初始化模版(card.units);
    FakeDialogHost host;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.png"));
    const QByteArray bytes = cardFile(int(state.range(0)));
    if (!writeFileBytes(path, bytes)) {
        state.SkipWithError("the card file could not be written");
        return;
    }
    CardOpener opener(card.window.get(), card.units);
    WorstHeld worst;
    for (auto _ : state) {
        worst.take(
            measureWindowThread([&] { opener.open(path); }, [&] { return !opener.busy(); }), state);
    }
    worst.report(state, bytes.size());
}
BENCHMARK(BM_WindowThreadOpeningCard)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

QImage noisyBackground(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = QRandomGenerator::global()->generate() | 0xFF000000;
    }
    return image;
}

// A template file of about 4 MB: a noisy background and a private chunk filling the rest.
QByteArray fourMegabyteTemplate(const QString &name)
{
    const QByteArray png = writeTemplate(wideTemplate(name), noisyBackground({550, 150}));
    const qsizetype iend = png.size() - 12;
    const qsizetype fill = (qsizetype(4) << 20) - png.size() - 12 - 1024;
    QByteArray data(fill, Qt::Uninitialized);
    for (qsizetype i = 0; i < fill; ++i)
        data[i] = char(i * 31);
    QByteArray chunk;
    for (int shift : {24, 16, 8, 0})
        chunk.append(char(quint32(fill) >> shift));
    chunk.append("prVt").append(data);
    // A chunk's CRC covers its type and data.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : chunk.mid(4)) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    for (int shift : {24, 16, 8, 0})
        chunk.append(char(crc >> shift));
    return png.left(iend) + chunk + png.mid(iend);
}

// 0: a plain template; 1: the same whose image data inflates 2 GB past its last row.
void BM_WindowThreadImportingTemplate(benchmark::State &state)
{
    TemporaryDataHome data;
    CardFixture card;
    初始化模版(card.units);
    FakeDialogHost host;
    QTemporaryDir dir;
    QByteArray bytes
        = writeTemplate(wideTemplate(QStringLiteral("导入")), noisyBackground({550, 150}));
    if (state.range(0) == 1)
        bytes = picturefiles::withInflatingTail(bytes, qint64(2) << 30);
    const QString path = dir.filePath(QStringLiteral("template.png"));
    if (!writeFileBytes(path, bytes)) {
        state.SkipWithError("the template file could not be written");
        return;
    }
    TemplateActions actions(card.window.get(), card.units);
    WorstHeld worst;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(templateFolder()).removeRecursively();
        state.ResumeTiming();
        worst.take(measureWindowThread(
                       [&] { actions.importFile(path); }, [&] { return !actions.importing(); }),
            state);
    }
    worst.report(state, bytes.size());
    state.counters["imported"] = card.units.组合框1->count() > int(BuiltinTemplateCount) ? 1 : 0;
}
BENCHMARK(BM_WindowThreadImportingTemplate)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The templates built as at start, the first card composed, with 0 or 200 of the member's
// templates of 4 MB each in the folder; kept_MB is what stays resident afterwards over the start
// with none. Then the first draw of a member's template (its background decoded then).
void BM_StartWithMemberTemplates(benchmark::State &state)
{
    TemporaryDataHome data;
    const int count = int(state.range(0));
    if (count > 0) {
        QDir().mkpath(templateFolder());
        const QByteArray bytes = fourMegabyteTemplate(QStringLiteral("样板"));
        for (int i = 0; i < count; ++i) {
            // One file each, each with a name of its own.
            模版信息 named = wideTemplate(QStringLiteral("模版%1").arg(i, 3, 10, QChar('0')));
            const QByteArray file = withTemplateSettings(bytes, named);
            if (!writeFileBytes(
                    QDir(templateFolder()).filePath(QStringLiteral("%1.png").arg(i)), file)) {
                state.SkipWithError("a template could not be written");
                return;
            }
        }
    }
    CardFixture card;
    card.setTexts({"苇舟", "苇舟小筑", "博主", "123456789", "除了她 不会再爱！"});
    const double before = residentMegabytes();
    double firstDraw = 0;
    for (auto _ : state) {
        初始化模版(card.units);
        state.PauseTiming();
        if (count > 0) {
            QElapsedTimer drawing;
            drawing.start();
            card.units.组合框1->setCurrentIndex(int(BuiltinTemplateCount) + count / 2);
            画名片(card.units);
            firstDraw = std::max(firstDraw, double(drawing.nsecsElapsed()) / 1e6);
            card.units.组合框1->setCurrentIndex(0);
        }
        state.ResumeTiming();
    }
    state.counters["templates"] = double(模版表.size());
    state.counters["kept_MB"] = residentMegabytes() - before;
    state.counters["first_draw_ms"] = firstDraw;
    state.counters["decoded"] = backgroundDecodeCount();
}
BENCHMARK(BM_StartWithMemberTemplates)
    ->Arg(0)
    ->Arg(200)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
