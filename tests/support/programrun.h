#pragma once

#include "buildpaths.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

// The real program (NAMECARD_PROGRAM, given by CTest) run as a member runs it from a terminal:
// with no display at all and in the locale's language given, its exit status and what it wrote.
struct ProgramRun
{
    // -1 when it did not start, crashed or did not end within a minute.
    int status = -1;
    QString out;
    QString err;

    // What it told on the standard error, a line each.
    QStringList errLines() const { return err.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

struct ProgramSetting
{
    QByteArray lang = "zh_CN.UTF-8";
    // When given, the member's data folder: where the program finds their templates.
    QString dataHome;
    // More variables, each NAME=value.
    QStringList variables;
    // The folder it runs in; the test's own when empty.
    QString workingFolder;
    // Given on its standard input, which then ends, as a pipe from another program gives it.
    std::optional<QByteArray> input;
};

inline ProgramRun runProgram(const QStringList &arguments, const ProgramSetting &setting)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name :
        {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("LANG"), QString::fromLatin1(setting.lang));
    if (!setting.dataHome.isEmpty())
        environment.insert(QStringLiteral("XDG_DATA_HOME"), setting.dataHome);
    for (const QString &variable : setting.variables)
        environment.insert(
            variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(environment);
    if (!setting.workingFolder.isEmpty())
        process.setWorkingDirectory(setting.workingFolder);
    process.start(buildPath("NAMECARD_PROGRAM"), arguments);
    ProgramRun run;
    if (setting.input) {
        if (!process.waitForStarted(60000))
            return run;
        process.write(*setting.input);
        process.closeWriteChannel();
    }
    if (!process.waitForFinished(60000))
        return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The common runs in short: a language, a data folder, variables and a working folder.
inline ProgramRun runProgram(const QStringList &arguments, const QByteArray &lang = "zh_CN.UTF-8",
    const QString &dataHome = {}, const QStringList &variables = {},
    const QString &workingFolder = {})
{
    return runProgram(arguments, ProgramSetting {lang, dataHome, variables, workingFolder, {}});
}
