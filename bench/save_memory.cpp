// Memory kept per save once the program is warm: the heap in use (glibc's count) after many
// saves into one folder, minus that after the first few, per save. A save should keep nothing.
// Prints one line per kind of save; run on an X display or offscreen:
//   build/bench/save_memory [saves]

#include "cardfixture.h"
#include "composition.h"
#include "defaultfont.h"
#include "export.h"
#include "fakedialoghost.h"
#include "files.h"
#include "templates.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <malloc.h>

namespace {

qint64 heapInUse()
{
    ::malloc_trim(0);
    return qint64(::mallinfo2().uordblks);
}

void measure(const char *what, int saves, const std::function<void(int)> &save)
{
    constexpr int Warm = 50;
    for (int i = 0; i < Warm; ++i)
        save(i);
    const qint64 before = heapInUse();
    for (int i = 0; i < saves; ++i)
        save(i);
    const qint64 after = heapInUse();
    std::printf("%-34s %6d saves: %+8.1f bytes of heap per save (%+lld in all)\n", what, saves,
        double(after - before) / saves, static_cast<long long>(after - before));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(card::defaultFont());
    const int saves = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;

    QTemporaryDir dir;
    const QByteArray card(300 * 140 * 3 + 54, 'c');
    measure("writeFile over one card", saves,
        [&](int) { sys::writeFile(dir.filePath("card.bmp"), card); });
    measure("writeFile, a new name each time", saves,
        [&](int i) { sys::writeFile(dir.filePath(QString("card%1.bmp").arg(i % 100)), card); });

    FakeDialogHost host;
    CardFixture fixture;
    fixture.setTexts({"苇舟", "苇舟小筑", "博主", "123456789", "除了她 不会再爱！"});
    ui::初始化模版(fixture.units);
    for (const char *name : {"card.bmp", "card.png"}) {
        measure(QString("保存名片 as %1").arg(name).toUtf8().constData(), saves, [&](int) {
            host.answerNextFileDialog(dir.filePath(name));
            ui::保存名片(fixture.units);
            host.events.clear();
            host.fileRequests.clear();
            host.messages.clear();
        });
    }
    return 0;
}
