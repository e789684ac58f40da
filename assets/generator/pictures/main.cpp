#include "builtinpictures.h"

#include <QDir>
#include <QSaveFile>
#include <cstdio>

// Writes the built-in pictures into the folder given on the command line. The same build
// always writes the same bytes, so the committed files can be checked against a fresh run.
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
    for (const pictures::EncodedPicture &picture : pictures::builtinPictures()) {
        const QString path = directory.filePath(picture.fileName);
        QSaveFile file(path);
        if (picture.bytes.isEmpty() || !file.open(QIODevice::WriteOnly)
            || file.write(picture.bytes) != picture.bytes.size() || !file.commit()) {
            std::fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
