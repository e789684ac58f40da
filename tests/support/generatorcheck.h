#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Runs the picture generator into a fresh folder and expects the files in its subfolder (empty:
// the top folder) to be exactly the expected ones, byte for byte as committed in the pictures
// folder. The committed pictures are generated, never edited by hand.
inline void expectGeneratorRemakes(
    const QString &generator, const QDir &committed, const QString &subfolder, QStringList expected)
{
    QTemporaryDir output;
    ASSERT_TRUE(output.isValid());
    QProcess run;
    run.start(generator, {output.path()});
    ASSERT_TRUE(run.waitForFinished(120000));
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    const auto readFile = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QDir fresh(QDir(output.path()).filePath(subfolder));
    const QDir kept(committed.filePath(subfolder));
    QStringList written = fresh.entryList(QDir::Files);
    written.sort();
    expected.sort();
    EXPECT_EQ(written, expected);
    for (const QString &name : expected) {
        const QByteArray bytes = readFile(fresh.filePath(name));
        EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
        EXPECT_TRUE(bytes == readFile(kept.filePath(name)))
            << name.toStdString() << " differs from a fresh run; run make_pictures again";
    }
}
