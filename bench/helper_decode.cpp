// One picture decoded through the rarer formats' helper, again and again: the medians of the
// helper loaded ahead (each decode a process forked from it) and of the helper started for
// each picture, in milliseconds. bench/helper_speed.sh sets them beside the formats' own tools.
//
//   helper_decode FILE [RUNS=21] [WIDTHxHEIGHT=256x256] [loaded]
//
// With "loaded", only the helper loaded ahead (for a profiler's record of it alone).

#include "decoderequest.h"
#include "helperdecoding.h"
#include "helperprocess.h"
#include "picturedecoder.h"
#include "privatemodule.h"

#include <QFile>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double milliseconds(const std::function<void()> &work)
{
    const auto started = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
        .count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: helper_decode FILE [RUNS] [WIDTHxHEIGHT]\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "helper_decode: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray bytes = file.readAll();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    QSize size(256, 256);
    if (argc > 3) {
        const QList<QByteArray> sides = QByteArray(argv[3]).split('x');
        size = QSize(sides.value(0).toInt(), sides.value(1).toInt());
    }
    imaging::DecodeBudget budget;

    bool ok = true;
    const auto decode = [&] {
        imaging::DecodeProblem problem = imaging::DecodeProblem::None;
        ok = ok && !imaging::decodePicture(bytes, size, budget, &problem).isNull();
    };
    // The first decode starts the helper loaded ahead.
    const double first = milliseconds(decode);
    std::vector<double> loaded;
    for (int i = 0; i < runs; ++i)
        loaded.push_back(milliseconds(decode));

    // The helper started for this picture alone, as when the one loaded ahead is lost.
    imaging::DecodeRequest request;
    request.size = size;
    request.budget = budget;
    request.bytes = bytes;
    request.addressSpace = imaging::HelperAddressSpaceShare;
    const QString program = sys::privateProgramPath(imaging::DecodingHelperName);
    const bool loadedOnly = argc > 4 && QByteArray(argv[4]) == "loaded";
    std::vector<double> started {0};
    for (int i = 0; i < (loadedOnly ? 0 : runs); ++i)
        started.push_back(milliseconds([&] {
            const sys::HelperRun run = sys::runHelper(program, imaging::encodeRequest(request),
                imaging::answerLimit(request), imaging::helperDeadline(budget.time));
            ok = ok && run.end == sys::HelperRun::End::Exited && run.exitCode == 0
                && imaging::parseAnswer(run.output, request);
        }));
    if (!ok) {
        std::fprintf(stderr, "helper_decode: %s did not decode\n", argv[1]);
        return 1;
    }
    std::printf(
        "first %.1f loaded %.1f per-picture %.1f\n", first, median(loaded), median(started));
    return 0;
}
