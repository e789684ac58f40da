#pragma once

#include <QByteArray>
#include <QString>

// The formats a card can be saved in, in the order of the save dialog's entries.
enum class CardFormat { Bmp = 0, Png, Jpeg, Gif };

namespace cardformats {

// The save dialog's entries; BMP comes first and is the default.
QString saveFilter();
// The avatar dialog's entries: BMP, JPEG and GIF first, then every format the avatar is drawn
// from, in lower and upper case, then every file.
QString avatarFilter();
// The avatar dialog's entry of every format the avatar is drawn from.
inline constexpr char AllPicturesEntry[] = "所有图片";

// The format a card saved at path is written in: a known extension typed by the user wins,
// otherwise the chosen entry (counted from 0) decides.
CardFormat formatFor(const QString &path, int filterIndex);

} // namespace cardformats
