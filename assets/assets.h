#pragma once

#include <QByteArray>
#include <QString>

// The pictures and the tune built into the program, by their names.
namespace assets {

// The whole contents of a built-in asset, such as "模版背景1" or "背景曲"; empty for an unknown
// name.
QByteArray bytes(const QString &name);

} // namespace assets
