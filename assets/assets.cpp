#include "assets.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

namespace assets {

namespace {
QString resourcePath(const QString &name)
{
    static const struct
    {
        const char *name;
        const char *path;
    } table[] = {
        {"模版背景1", ":/pictures/模版背景1.gif"},
        {"模版背景2", ":/pictures/模版背景2.gif"},
        {"模版背景3", ":/pictures/模版背景3.gif"},
        {"模版背景4", ":/pictures/模版背景4.gif"},
        {"默认头像", ":/pictures/默认头像.gif"},
        {"窗口图标", ":/pictures/窗口图标.ico"},
        {"棋盘底图", ":/pictures/棋盘底图.jpg"},
        {"背景曲", ":/tune/背景曲.mid"},
    };
    for (const auto &entry : table) {
        if (name == QString::fromUtf8(entry.name))
            return QString::fromUtf8(entry.path);
    }
    return {};
}

// Named or not, Qt offers a picture to each of its image plugins, loading them one by one, until
// one takes it; only then does it try its own readers. Told not to guess, it goes to the reader of
// the format named at once.
QImage readBuiltInFormat(const QByteArray &bytes, const char *format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

quint32 u32At(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

quint16 u16At(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

// The first picture of an ICO file. Its entry is a PNG file or a bitmap without the file header,
// whose height counts the colour rows and the rows of a one-bit transparency mask after them, both
// bottom-up. With a file header in front and the height halved, the bitmap is one that Qt reads
// itself, as it reads PNG; the mask then clears what it marks.
QImage imageFromIco(const QByteArray &ico)
{
    constexpr qsizetype DirectoryBytes = 6, EntryBytes = 16, InfoBytes = 40, FileHeaderBytes = 14;
    if (ico.size() < DirectoryBytes + EntryBytes || u16At(ico, 0) != 0 || u16At(ico, 2) != 1
        || u16At(ico, 4) < 1)
        return {};
    const quint32 entrySize = u32At(ico, DirectoryBytes + 8);
    const quint32 entryOffset = u32At(ico, DirectoryBytes + 12);
    if (entryOffset > quint32(ico.size()) || entrySize > quint32(ico.size()) - entryOffset)
        return {};
    QByteArray entry = ico.mid(entryOffset, entrySize);
    if (entry.startsWith("\x89PNG\r\n\x1a\n"))
        return readBuiltInFormat(entry, "png");

    if (entry.size() < InfoBytes || u32At(entry, 0) != InfoBytes)
        return {};
    const qint32 width = qint32(u32At(entry, 4));
    const qint32 bothHeights = qint32(u32At(entry, 8));
    const quint16 bits = u16At(entry, 14);
    const quint32 colours = u32At(entry, 32);
    if (width < 1 || width > 256 || bothHeights < 2 || bothHeights > 512 || bothHeights % 2
        || !(bits == 1 || bits == 4 || bits == 8 || bits == 24) || colours > 256)
        return {};
    const int height = bothHeights / 2;
    const qsizetype paletteBytes = 4 * (colours ? colours : bits <= 8 ? 1u << bits : 0u);
    const qsizetype colourRowBytes = (qsizetype(width) * bits + 31) / 32 * 4;
    const qsizetype maskRowBytes = (qsizetype(width) + 31) / 32 * 4;
    const qsizetype maskOffset = InfoBytes + paletteBytes + colourRowBytes * height;
    if (maskOffset + maskRowBytes * height > entry.size())
        return {};

    qToLittleEndian<qint32>(height, entry.data() + 8);
    QByteArray bitmap("BM");
    bitmap.resize(FileHeaderBytes);
    qToLittleEndian<quint32>(quint32(FileHeaderBytes + entry.size()), bitmap.data() + 2);
    qToLittleEndian<quint32>(0, bitmap.data() + 6);
    qToLittleEndian<quint32>(
        quint32(FileHeaderBytes + InfoBytes + paletteBytes), bitmap.data() + 10);
    bitmap.append(entry);
    QImage image = readBuiltInFormat(bitmap, "bmp").convertToFormat(QImage::Format_ARGB32);
    if (image.size() != QSize(width, height))
        return {};
    for (int y = 0; y < height; ++y) {
        const auto *mask = reinterpret_cast<const uchar *>(
            entry.constData() + maskOffset + maskRowBytes * (height - 1 - y));
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (mask[x / 8] & (0x80 >> (x % 8)))
                line[x] = 0;
        }
    }
    return image;
}

} // namespace

QByteArray bytes(const QString &name)
{
    QFile file(resourcePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QImage windowIcon()
{
    return imageFromIco(bytes(QStringLiteral("窗口图标")));
}

} // namespace assets
