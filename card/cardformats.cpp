#include "cardformats.h"

#include "pictureplan.h"

#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <algorithm>
#include <array>

namespace {

struct FormatEntry
{
    CardFormat format;
    const char *entry;
    QStringList extensions;
};

const std::array<FormatEntry, 4> &formatEntries()
{
    static const std::array<FormatEntry, 4> entries {{
        {CardFormat::Bmp, "图片文件(*.bmp)|*.bmp", {QStringLiteral("bmp")}},
        {CardFormat::Png, "PNG图片文件(*.png)|*.png", {QStringLiteral("png")}},
        {CardFormat::Jpeg, "JPEG图片文件(*.jpg;*.jpeg)|*.jpg;*.jpeg",
            {QStringLiteral("jpg"), QStringLiteral("jpeg")}},
        {CardFormat::Gif, "GIF动画文件(*.gif)|*.gif", {QStringLiteral("gif")}},
    }};
    return entries;
}

// The avatar dialog's entry of every format the avatar is drawn from.
const QString AllPictures = QString::fromUtf8(cardformats::AllPicturesEntry);

} // namespace

namespace cardformats {

QString saveFilter()
{
    QStringList entries;
    for (const FormatEntry &entry : formatEntries())
        entries << QString::fromUtf8(entry.entry);
    return entries.join(QLatin1Char('|'));
}

QString avatarFilter()
{
    // What the avatar decoder draws, by the names such files usually have; the decoder itself
    // goes by the bytes, so this only helps the user find the files.
    QStringList patterns;
    for (const imaging::PictureFormat &format : imaging::pictureFormats()) {
        for (const char *extension : format.extensions) {
            if (extension)
                patterns << QStringLiteral("*.") + QLatin1String(extension);
        }
    }
    // The dialog matches names case by case here, and cameras name their files IMG_0001.JPG.
    const qsizetype lowerCase = patterns.size();
    for (qsizetype i = 0; i < lowerCase; ++i)
        patterns << patterns.at(i).toUpper();
    const QString all = patterns.join(QLatin1Char(';'));
    return QStringLiteral("图片文件(*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif|%1|%2|所有文件(*)|*")
        .arg(AllPictures, all);
}

CardFormat formatFor(const QString &path, int filterIndex)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const FormatEntry &entry : formatEntries()) {
        if (entry.extensions.contains(suffix))
            return entry.format;
    }
    if (filterIndex >= 0 && filterIndex < int(formatEntries().size()))
        return formatEntries().at(std::size_t(filterIndex)).format;
    return CardFormat::Bmp;
}

} // namespace cardformats
