#pragma once

#include <QByteArray>
#include <QString>

namespace runtime {

// True only for a regular file (or a link to one): a directory, a FIFO or a device is no file
// to read a picture from.
bool fileExists(const QString &path);

// Replaces the file's whole content with the bytes, atomically: a failed or interrupted write
// leaves any earlier file whole. On failure, returns false and tells why in error.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace runtime
