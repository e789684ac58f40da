#include "appicons.h"
#include "builtinpictures.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

// Writes the built-in pictures and the application icon into the folder given on the command line.
// The same build always writes the same bytes, so the committed files can be checked against a
// fresh run.
int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures <output-dir>\n");
        return 2;
    }
    const QDir directory(QString::fromLocal8Bit(argv[1]));
    if (!directory.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "make_pictures: cannot create %s\n", argv[1]);
        return 1;
    }

    int failures = 0;
    const QList<pictures::EncodedPicture> everyPicture
        = pictures::builtinPictures() + pictures::applicationIcons();
    for (const pictures::EncodedPicture &picture : everyPicture) {
        const QString path = directory.filePath(picture.fileName);
        QSaveFile file(path);
        if (picture.bytes.isEmpty() || !QFileInfo(path).dir().mkpath(QStringLiteral("."))
            || !file.open(QIODevice::WriteOnly) || file.write(picture.bytes) != picture.bytes.size()
            || !file.commit()) {
            std::fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
