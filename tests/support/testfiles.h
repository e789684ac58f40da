#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The whole file, or empty when it cannot be read.
inline QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
