#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The pictures and the tune built into the program, by their names.
namespace assets {

// The whole contents of a built-in asset, such as "模版背景1" or "背景曲"; empty for an unknown
// name.
QByteArray bytes(const QString &name);

// The window icon, "窗口图标", read from its ICO file with Qt's own bitmap and PNG readers: the
// ICO reader is a plugin, and Qt would load every image plugin there is to find it while the
// window is built, before the first card shows. Null if the file holds what this reader does not
// take (an entry in 32 bits per pixel).
QImage windowIcon();

} // namespace assets
