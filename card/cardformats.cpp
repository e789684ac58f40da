#include "cardformats.h"

#include "pictureplan.h"

#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <algorithm>
#include <array>

namespace card {

namespace {

// The avatar dialog's entry of every format the avatar is drawn from.
const QString AllPictures = QString::fromUtf8(formats::AllPicturesEntry);

} // namespace

namespace formats {

const std::array<FormatEntry, 4> &formatTable()
{
    static const std::array<FormatEntry, 4> entries {{
        {CardFormat::Bmp, "bmp", nullptr, "图片文件(*.bmp)|*.bmp", "image/bmp", false},
        {CardFormat::Png, "png", nullptr, "PNG图片文件(*.png)|*.png", "image/png", true},
        {CardFormat::Jpeg, "jpg", "jpeg", "JPEG图片文件(*.jpg;*.jpeg)|*.jpg;*.jpeg", "image/jpeg",
            false},
        {CardFormat::Gif, "gif", nullptr, "GIF动画文件(*.gif)|*.gif", "image/gif", true},
    }};
    return entries;
}

const FormatEntry &entryOf(CardFormat format)
{
    for (const FormatEntry &entry : formatTable()) {
        if (entry.format == format)
            return entry;
    }
    return formatTable().front();
}

QString extensionOf(CardFormat format)
{
    return QLatin1String(entryOf(format).extension);
}

QString mimeTypeOf(CardFormat format)
{
    return QLatin1String(entryOf(format).mimeType);
}

std::optional<CardFormat> formatNamed(const QString &name)
{
    const QString key = name.toLower();
    for (const FormatEntry &entry : formatTable()) {
        if (key == QLatin1String(entry.extension)
            || (entry.otherExtension && key == QLatin1String(entry.otherExtension)))
            return entry.format;
    }
    return std::nullopt;
}

QString extensionList(const QString &separator)
{
    QStringList extensions;
    for (const FormatEntry &entry : formatTable())
        extensions << QLatin1String(entry.extension);
    return extensions.join(separator);
}

QString saveFilter()
{
    QStringList entries;
    for (const FormatEntry &entry : formatTable())
        entries << QString::fromUtf8(entry.dialogEntry);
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
    if (const std::optional<CardFormat> typed = formatNamed(QFileInfo(path).suffix()))
        return *typed;
    if (filterIndex >= 0 && filterIndex < int(formatTable().size()))
        return formatTable().at(std::size_t(filterIndex)).format;
    return DefaultSaveFormat;
}

} // namespace formats

} // namespace card
