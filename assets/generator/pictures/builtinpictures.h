#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace pictures {

struct EncodedPicture
{
    QString fileName;
    // Empty when encoding failed.
    QByteArray bytes;
};

// Every built-in picture under the file name the program's resources expect.
QList<EncodedPicture> builtinPictures();

} // namespace pictures
