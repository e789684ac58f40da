// Peak memory over the steady state when an avatar file is first composed into the card. Each
// file runs in a fresh process of its own: the card composed once with the built-in avatar, the
// peak reset, then the file composed. Prints one line a file, in MB.
//   avatar_peak_memory            # makes the files (photos and hostile ones) and measures each
//   avatar_peak_memory FILE       # measures one file

#include "benchapplication.h"
#include "cardfixture.h"
#include "composition.h"
#include "defaultfont.h"
#include "picturecache.h"
#include "picturefiles.h"
#include "templates.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <png.h>

namespace {

qint64 statusKb(const char *field)
{
    QFile file("/proc/self/status");
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

int measure(const QString &path)
{
    CardFixture fixture;
    fixture.setTexts({"苇舟", "苇舟小筑", "博主", "123456789", "除了她 不会再爱！"});
    ui::初始化模版(fixture.units);
    ui::画名片(fixture.units);
    QFile reset("/proc/self/clear_refs");
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        return 2;
    reset.close();
    const qint64 before = statusKb("VmRSS:");
    fixture.units.编辑框5->setText(path);
    ui::画名片(fixture.units);
    // Decoded off the window's thread; the peak counts the whole process.
    fixture.units.document.pictures().waitUntilSettled();
    ui::画名片(fixture.units);
    std::printf("%.1f\n", double(statusKb("VmHWM:") - before) / 1024.0);
    return 0;
}

int measureAll(const QString &self)
{
    QTemporaryDir dir;
    int status = 0;
    for (const auto &[name, make] : picturefiles::demandingAvatarFiles()) {
        const QString path = dir.filePath("avatar");
        picturefiles::writeFile(path, make());
        QProcess child;
        child.start(self, {path});
        child.waitForFinished(-1);
        const QByteArray out = child.readAllStandardOutput().trimmed();
        std::printf("%-28s +%s MB\n", name, out.isEmpty() ? "?" : out.constData());
        status |= child.exitCode();
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    return arguments.size() > 1 ? measure(arguments.at(1))
                                : measureAll(QApplication::applicationFilePath());
}
