/*
 * Reads, checks and writes name-card templates: PNG files whose settings are JSON in a single iTXt
 * chunk. readTemplate checks a whole PNG in memory: each chunk's bounds and CRC, exactly one
 * settings chunk, every setting by type and range, and the header's size against the settings.
 * readTemplateHeader and readTemplateFile never load the file whole. selectChunks copies only the
 * chunks each one needs into a smaller PNG, which readTemplate then checks as if it were the file.
 * writeTemplate goes the other way: it saves the background as PNG and lets withTemplateSettings
 * put the settings chunk right after the header.
 */
#include "templatefile.h"

#include "embeddedtext.h"
#include "files.h"
#include "picture.h"
#include "templatetext.h"
#include "untrustedtext.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtEndian>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace card {

namespace {

const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr char SettingsKeyword[] = "namecard-template";
// Chunks past this many are not walked: a real template has a handful.
constexpr int ChunkLimit = 10000;
// How much of a template file listing it reads in one go.
constexpr qint64 HeaderReadSize = 64 * 1024;
// A larger ancillary chunk is another program's, and not read to draw the template.
constexpr qint64 SmallAncillaryChunk = 64 * 1024;
// Every PNG's last chunk: no data, and its CRC.
const QByteArray IendChunk("\0\0\0\0IEND\xae\x42\x60\x82", 12);

// Builds one PNG chunk: the data's length, big-endian, then type and data, then a CRC computed
// over type and data together, which is why they are joined first. Empty data gives a 12-byte
// chunk.
QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size() + 12);
    char length[4];
    qToBigEndian(quint32(data.size()), length);
    out.append(length, 4);
    const QByteArray typed = type + data;
    out.append(typed);
    char crc[4];
    qToBigEndian(imaging::pngChunkCrc(typed.constData(), typed.size()), crc);
    out.append(crc, 4);
    return out;
}

// Offsets into the file's bytes: start is at the length field, dataStart eight bytes on, and end
// just past the CRC, so end - start is the whole chunk.
struct Chunk
{
    QByteArray type;
    qsizetype start = 0;
    qsizetype dataStart = 0;
    qsizetype dataSize = 0;
    qsizetype end = 0;
};

// The file's chunks, each within the bytes and with a good CRC, ending at IEND; nothing for a
// file that is not such a PNG.
std::optional<QList<Chunk>> chunksOf(const QByteArray &bytes)
{
    if (!bytes.startsWith(PngSignature))
        return std::nullopt;
    QList<Chunk> chunks;
    qsizetype at = PngSignature.size();
    while (chunks.size() < ChunkLimit) {
        // Twelve bytes (length, type, CRC) are the least any chunk takes, so fewer remaining means
        // the file ends partway through a chunk.
        if (bytes.size() - at < 12)
            return std::nullopt;
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        // Comparing against what remains after those twelve bytes, as an unsigned value, refuses a
        // length that would run past the end without ever adding it to an offset.
        if (length > quint32(bytes.size() - at - 12))
            return std::nullopt;
        Chunk c;
        c.start = at;
        c.type = bytes.mid(at + 4, 4);
        c.dataStart = at + 8;
        c.dataSize = qsizetype(length);
        c.end = c.dataStart + c.dataSize + 4;
        const quint32 crc = qFromBigEndian<quint32>(bytes.constData() + c.end - 4);
        if (crc != imaging::pngChunkCrc(bytes.constData() + at + 4, 4 + c.dataSize))
            return std::nullopt;
        chunks.append(c);
        at = c.end;
        if (c.type == "IEND")
            return chunks;
    }
    // A file whose IEND is not among the first ChunkLimit chunks is refused, like a file cut
    // short.
    return std::nullopt;
}

// The iTXt chunk's text when it is ours: keyword, no compression, no language.
std::optional<QByteArray> settingsText(const QByteArray &bytes, const Chunk &c)
{
    if (c.type != "iTXt")
        return std::nullopt;
    const QByteArray data = bytes.mid(c.dataStart, c.dataSize);
    const QByteArray keyword = QByteArray(SettingsKeyword) + '\0';
    // Only the keyword and its terminating zero are matched here. The flag bytes that follow are
    // checked by readTemplate, so a chunk with our keyword but compressed text still counts toward
    // SettingsTwice.
    if (!data.startsWith(keyword))
        return std::nullopt;
    return data.mid(keyword.size());
}

// The exact keys a settings object must have. readSettings refuses any other key and any missing
// one, and settingsJson writes all of them.
const QStringList SettingsKeys = {"format", "version", "name", "width", "height", "avatarLeft",
    "avatarTop", "avatarWidth", "avatarHeight", "textLeft", "textTop", "textColor", "font",
    "fontPixelSize", "fontWeight", "effect", "effectColor", "captions", "lineSpacing"};
// A name's position is the TextEffect read, and settingsJson indexes this list by the effect to
// write, so this order and TextEffect's values must agree.
const QStringList EffectNames = {"none", "outline", "shadow"};

// Colours are held as BGR integers; the settings store them as #rrggbb text, which readSettings'
// pattern accepts back.
QString colourName(qint32 bgr)
{
    return colorFromBgr(quint32(bgr)).name(QColor::HexRgb);
}

// Reads the settings into the template, or says why they cannot be read.
TemplateProblem readSettings(const QJsonObject &json, 模版信息 &模版)
{
    // Unknown keys are checked before missing ones, so an object with both faults reports
    // UnknownSetting.
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!SettingsKeys.contains(it.key()))
            return TemplateProblem::UnknownSetting;
    }
    for (const QString &key : SettingsKeys) {
        if (!json.contains(key))
            return TemplateProblem::MissingSetting;
    }
    if (json.value("format").toString() != QLatin1String(SettingsKeyword))
        return TemplateProblem::NotOurs;
    const QJsonValue version = json.value("version");
    // The version must be exactly the number 1. A larger number is NewerVersion; anything else,
    // such as 0 or the string "1", is BadVersion.
    if (!version.isDouble() || version.toDouble() != 1.0) {
        if (version.isDouble() && version.toDouble() > 1.0)
            return TemplateProblem::NewerVersion;
        return TemplateProblem::BadVersion;
    }

    // Every number is a whole number within a range far wider than any card; the card's own
    // bounds are checked afterwards.
    bool numbersGood = true;
    // A bad number only clears numbersGood and yields 0, so all the numbers are read before
    // BadNumber is reported. For example, 12.5 fails the whole-number test and 200000 fails the
    // range.
    const auto integer = [&](const char *key) {
        const QJsonValue value = json.value(QLatin1String(key));
        const double number = value.toDouble(-1e9);
        // The range first: converting a number far outside it to an integer is undefined.
        if (!value.isDouble() || !(number >= -100000 && number <= 100000)
            || number != std::trunc(number)) {
            numbersGood = false;
            return 0;
        }
        return int(number);
    };
    const auto colour = [&](const char *key, qint32 &into) {
        // Only '#' and six hex digits pass, so other names QColor would accept, such as "red" or
        // "#fff", are refused.
        static const QRegularExpression hex(QStringLiteral("^#[0-9a-fA-F]{6}$"));
        const QString name = json.value(QLatin1String(key)).toString();
        if (!hex.match(name).hasMatch())
            return false;
        into = qint32(bgrFromColor(QColor(name)));
        return true;
    };

    const QJsonValue name = json.value("name");
    if (!name.isString())
        return TemplateProblem::BadName;
    模版.name = name.toString();
    // The name is checked before any number, so a file with a bad name and bad numbers reports the
    // name.
    if (const TemplateProblem problem = templateNameProblem(模版.name);
        problem != TemplateProblem::None)
        return problem;
    模版.cardSize = QSize(integer("width"), integer("height"));
    模版.头像左边 = integer("avatarLeft");
    模版.头像顶边 = integer("avatarTop");
    模版.头像宽度 = integer("avatarWidth");
    模版.头像高度 = integer("avatarHeight");
    模版.文字左边 = integer("textLeft");
    模版.文字顶边 = integer("textTop");
    模版.fontPixelSize = integer("fontPixelSize");
    模版.fontWeight = integer("fontWeight");
    模版.lineSpacing = integer("lineSpacing");
    if (!numbersGood)
        return TemplateProblem::BadNumber;
    if (!colour("textColor", 模版.文字颜色) || !colour("effectColor", 模版.effectColor))
        return TemplateProblem::BadColour;
    const QJsonValue font = json.value("font");
    if (!font.isString())
        return TemplateProblem::BadFont;
    模版.fontFamily = font.toString();
    const qsizetype effect = EffectNames.indexOf(json.value("effect").toString());
    if (effect < 0)
        return TemplateProblem::BadEffect;
    模版.textEffect = TextEffect(effect);
    const QJsonValue captions = json.value("captions");
    if (!captions.isBool())
        return TemplateProblem::BadCaptions;
    模版.showCaptions = captions.toBool();
    // Once every value is read, the card-level bounds are checked by the same function
    // writeTemplate calls, so reading and writing accept the same settings.
    return templateSettingsProblem(模版);
}

// Writes every key in SettingsKeys as compact JSON, with colours as #rrggbb and the effect by
// name, the forms readSettings expects.
QByteArray settingsJson(const 模版信息 &模版)
{
    QJsonObject json;
    json["format"] = QLatin1String(SettingsKeyword);
    json["version"] = TemplateSettingsVersion;
    json["name"] = 模版.name;
    json["width"] = 模版.cardSize.width();
    json["height"] = 模版.cardSize.height();
    json["avatarLeft"] = 模版.头像左边;
    json["avatarTop"] = 模版.头像顶边;
    json["avatarWidth"] = 模版.头像宽度;
    json["avatarHeight"] = 模版.头像高度;
    json["textLeft"] = 模版.文字左边;
    json["textTop"] = 模版.文字顶边;
    json["textColor"] = colourName(模版.文字颜色);
    json["font"] = 模版.fontFamily;
    json["fontPixelSize"] = 模版.fontPixelSize;
    json["fontWeight"] = 模版.fontWeight;
    json["effect"] = EffectNames[int(模版.textEffect)];
    json["effectColor"] = colourName(模版.effectColor);
    json["captions"] = 模版.showCaptions;
    json["lineSpacing"] = 模版.lineSpacing;
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

} // namespace

// Order matters: a name of only spaces is NameEmpty, not NameUndrawable. The length limit counts
// UTF-16 units of the name as given, spaces included.
TemplateProblem templateNameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return TemplateProblem::NameEmpty;
    if (name.size() > TemplateNameLimit)
        return TemplateProblem::NameTooLong;
    if (name != name.trimmed() || !sys::isCleanText(name))
        return TemplateProblem::NameUndrawable;
    return TemplateProblem::None;
}

TemplateProblem templateSettingsProblem(const 模版信息 &模版)
{
    const int width = 模版.cardSize.width();
    const int height = 模版.cardSize.height();
    if (width < MinCardWidth || width > MaxCardWidth || height < MinCardHeight
        || height > MaxCardHeight)
        return TemplateProblem::CardSizeOutOfRange;
    const QRect card(0, 0, width, height);
    const QRect avatar(模版.头像左边, 模版.头像顶边, 模版.头像宽度, 模版.头像高度);
    const bool noAvatar = 模版.头像宽度 == 0 && 模版.头像高度 == 0;
    // Width and height both zero mean no avatar box, and then only its corner must lie in the
    // card. Otherwise each side must be at least 8 and the whole box inside: on a 600x400 card,
    // box (590, 10, 20, 20) reaches x 609 and is refused.
    if (noAvatar ? !card.contains(avatar.topLeft())
                 : (模版.头像宽度 < 8 || 模版.头像高度 < 8 || !card.contains(avatar)))
        return TemplateProblem::AvatarOutsideCard;
    if (!card.contains(QPoint(模版.文字左边, 模版.文字顶边)))
        return TemplateProblem::TextOutsideCard;
    // A font size or weight of zero passes; the ranges apply only to non-zero values.
    if (模版.fontPixelSize != 0 && (模版.fontPixelSize < 8 || 模版.fontPixelSize > 72))
        return TemplateProblem::FontSizeOutOfRange;
    if (模版.fontWeight != 0 && (模版.fontWeight < 100 || 模版.fontWeight > 900))
        return TemplateProblem::BadFontWeight;
    if (模版.fontFamily.size() > FontFamilyLimit || !sys::isCleanText(模版.fontFamily)
        || 模版.fontFamily != 模版.fontFamily.trimmed())
        return TemplateProblem::BadFontName;
    if (模版.lineSpacing < 8 || 模版.lineSpacing > 100)
        return TemplateProblem::LineSpacingOutOfRange;
    // A TextEffect cast from an integer can hold other values; only the three named ones pass.
    if (模版.textEffect != TextEffect::None && 模版.textEffect != TextEffect::Outline
        && 模版.textEffect != TextEffect::Shadow)
        return TemplateProblem::BadEffect;
    return TemplateProblem::None;
}

TemplateReading readTemplate(const QByteArray &bytes, bool decodeBackground)
{
    // The size limit comes before any parsing, so an oversized buffer is never walked.
    if (bytes.size() > TemplateFileLimit)
        return {std::nullopt, TemplateProblem::FileTooLarge};
    if (!bytes.startsWith(PngSignature))
        return {std::nullopt, TemplateProblem::NotPng};
    const std::optional<QList<Chunk>> chunks = chunksOf(bytes);
    // IHDR must come first with its 13 data bytes, since the declared size is read from those
    // bytes below.
    if (!chunks || chunks->isEmpty() || chunks->front().type != "IHDR"
        || chunks->front().dataSize != 13)
        return {std::nullopt, TemplateProblem::DamagedPng};

    std::optional<QByteArray> text;
    for (const Chunk &c : *chunks) {
        if (std::optional<QByteArray> found = settingsText(bytes, c)) {
            // A second chunk with our keyword is refused rather than one of them being picked.
            if (text)
                return {std::nullopt, TemplateProblem::SettingsTwice};
            text = std::move(found);
        }
    }
    if (!text)
        return {std::nullopt, TemplateProblem::NoSettings};
    // Compression flag 0, method 0, no language, no translated keyword.
    if (!text->startsWith(QByteArray("\0\0\0\0", 4)))
        return {std::nullopt, TemplateProblem::SettingsNotPlainText};
    const QByteArray json = text->mid(4);
    // The limit applies to the JSON alone, after the four flag bytes are removed.
    if (json.size() > TemplateSettingsLimit)
        return {std::nullopt, TemplateProblem::SettingsTooLong};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {std::nullopt, TemplateProblem::SettingsNotJson};

    模版信息 模版;
    if (const TemplateProblem problem = readSettings(document.object(), 模版);
        problem != TemplateProblem::None)
        return {std::nullopt, problem};

    const char *header = bytes.constData() + chunks->front().dataStart;
    // Width and height are read big-endian from IHDR with the top bit cleared, so converting them
    // to int cannot give a negative value.
    const QSize declared(int(qFromBigEndian<quint32>(header) & 0x7FFFFFFF),
        int(qFromBigEndian<quint32>(header + 4) & 0x7FFFFFFF));
    // This compares the declared size without decoding, so even a listing, which decodes nothing,
    // refuses a background of the wrong size.
    if (declared != 模版.cardSize)
        return {std::nullopt, TemplateProblem::BackgroundSizeMismatch};
    if (decodeBackground) {
        const Picture background = imaging::loadPicture(bytes);
        if (background.isNull())
            return {std::nullopt, TemplateProblem::BackgroundUnreadable};
        if (QSize(background.width(), background.height()) != 模版.cardSize)
            return {std::nullopt, TemplateProblem::BackgroundSizeMismatch};
    }
    // The template keeps the bytes it was read from; readTemplateHeader clears them again, since
    // its bytes are only a selection.
    模版.背景图片 = bytes;
    return {std::move(模版), TemplateProblem::None};
}

namespace {

enum class ChunkSelection {
    // The header and the settings, and the file's end checked.
    Listing,
    // All the picture needs: every chunk but a large one only other programs read.
    Drawing,
};

// Holds either the PNG of the chosen chunks with None, or an empty PNG with the problem that
// stopped the read.
struct SelectedChunks
{
    QByteArray png;
    TemplateProblem problem = TemplateProblem::None;
};

// The chunks of the template file the selection wants, copied whole (length, type, data, CRC)
// into a PNG that readTemplate then checks as it checks a whole file. A link is never followed.
SelectedChunks selectChunks(const QString &path, ChunkSelection selection)
{
    const auto refused = [](TemplateProblem problem) {
        return SelectedChunks {{}, problem};
    };
    // O_NOFOLLOW makes opening fail when the path is a symbolic link. O_NONBLOCK keeps the open
    // from waiting on a FIFO with no writer.
    const int fd = ::open(QFile::encodeName(path).constData(),
        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refused(TemplateProblem::FileUnreadable);
    struct CloseOnExit
    {
        int fd;
        ~CloseOnExit() { ::close(fd); }
    } closer {fd};
    struct stat info
    {
    };
    // The type and size checks use the opened descriptor, so the file checked is the file read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return refused(TemplateProblem::FileUnreadable);
    if (info.st_size > TemplateFileLimit)
        return refused(TemplateProblem::FileTooLarge);
    const qint64 size = info.st_size;
    // The start of the file in one read: the header and the settings are there, so a listing
    // needs only this and the file's last chunk.
    const QByteArray head = sys::readBytesAt(fd, 0, qMin<qint64>(size, HeaderReadSize));
    // A range outside the size fstat gave returns empty bytes, which callers take as a short read.
    // A range that lies within head is served from it without another read.
    const auto readAt = [&](qint64 at, qint64 count) {
        if (at < 0 || count < 0 || at + count > size)
            return QByteArray();
        if (at + count <= head.size())
            return head.mid(qsizetype(at), qsizetype(count));
        return sys::readBytesAt(fd, at, count);
    };

    QByteArray png = readAt(0, PngSignature.size());
    if (png != PngSignature)
        return refused(TemplateProblem::NotPng);
    const QByteArray settingsStart = QByteArray(SettingsKeyword) + '\0';
    bool settingsFound = false;
    qint64 at = PngSignature.size();
    for (int count = 0; count < ChunkLimit; ++count) {
        const QByteArray chunkHead = readAt(at, 8);
        if (chunkHead.size() != 8)
            return refused(TemplateProblem::DamagedPng);
        qint64 length = qFromBigEndian<quint32>(chunkHead.constData());
        QByteArray type = chunkHead.mid(4, 4);
        // A chunk must leave room for its 12 bytes beyond the data. For example, at offset 33 in a
        // 100-byte file, any length over 55 is refused.
        if (length > size - at - 12)
            return refused(TemplateProblem::DamagedPng);
        // Once the settings are in and the picture's data begins, the rest is the background's,
        // read when it is first drawn; only the file's end is checked now, so that a file cut
        // short is not listed.
        if (selection == ChunkSelection::Listing && settingsFound && type == "IDAT") {
            // The listing jumps to the last 12 bytes and takes them as IEND, so the picture data
            // in between is never read. The loop then ends on this chunk, which is appended like a
            // real IEND.
            at = size - 12;
            if (readAt(at, 12) != IendChunk)
                return refused(TemplateProblem::DamagedPng);
            type = "IEND";
            length = 0;
        }
        // Settings are recognised by their keyword and bounded to the keyword, the four flag bytes
        // and the settings limit. A larger iTXt with our keyword is treated as ordinary ancillary
        // data, and readTemplate then finds no settings.
        const bool settings = type == "iTXt"
            && length <= settingsStart.size() + 4 + TemplateSettingsLimit
            && readAt(at + 8, qMin<qint64>(length, settingsStart.size())) == settingsStart;
        settingsFound = settingsFound || settings;
        // An ancillary chunk has a lower-case first letter; a picture is drawn without one.
        const bool ancillary = (quint8(type.at(0)) & 0x20) != 0;
        // A listing keeps the first chunk, the settings and the end. Drawing keeps every critical
        // chunk and each ancillary chunk up to SmallAncillaryChunk, so all of the picture's own
        // data is copied.
        const bool wanted = selection == ChunkSelection::Listing
            ? count == 0 || type == "IEND" || settings
            : settings || !ancillary || length <= SmallAncillaryChunk;
        if (wanted) {
            const QByteArray whole = readAt(at, 12 + length);
            if (whole.size() != 12 + length)
                return refused(TemplateProblem::DamagedPng);
            png += whole;
        }
        at += 12 + length;
        if (type == "IEND")
            return {png, TemplateProblem::None};
    }
    // Reached when ChunkLimit chunks pass without IEND.
    return refused(TemplateProblem::DamagedPng);
}

} // namespace

TemplateReading readTemplateHeader(const QString &path)
{
    const SelectedChunks chunks = selectChunks(path, ChunkSelection::Listing);
    if (chunks.problem != TemplateProblem::None)
        return {std::nullopt, chunks.problem};
    // Decoding is skipped because a listing's bytes hold no picture data.
    TemplateReading reading = readTemplate(chunks.png, false);
    if (reading.value) {
        // Clearing the partial bytes and setting the path is what makes templateBackground treat
        // this template as a member's and read its file when the background is first drawn.
        reading.value->背景图片.clear();
        reading.value->filePath = path;
    }
    return reading;
}

TemplateReading readTemplateFile(const QString &path)
{
    const SelectedChunks chunks = selectChunks(path, ChunkSelection::Drawing);
    if (chunks.problem != TemplateProblem::None)
        return {std::nullopt, chunks.problem};
    // The background is left undecoded here. templateBackground decodes the selected bytes kept in
    // 背景图片 through its cache.
    TemplateReading reading = readTemplate(chunks.png, false);
    if (reading.value)
        reading.value->filePath = path;
    return reading;
}

QByteArray withTemplateSettings(const QByteArray &png, const 模版信息 &模版)
{
    const std::optional<QList<Chunk>> chunks = chunksOf(png);
    // Bytes that do not pass chunksOf, or whose first chunk is not IHDR, give an empty result.
    if (!chunks || chunks->isEmpty() || chunks->front().type != "IHDR")
        return {};
    // The keyword is followed by five zeros: its own terminator, then the four flag bytes
    // readTemplate requires.
    QByteArray data = QByteArray(SettingsKeyword) + QByteArray("\0\0\0\0\0", 5);
    data += settingsJson(模版);
    QByteArray out = PngSignature;
    for (const Chunk &c : *chunks) {
        // Any existing settings chunk is left out and a new one is written after IHDR, so writing
        // settings twice still leaves exactly one.
        if (settingsText(png, c))
            continue;
        out += png.mid(c.start, c.end - c.start);
        // The settings come right after the header, where a reader finds them first.
        if (c.type == "IHDR")
            out += chunk("iTXt", data);
    }
    return out;
}

QByteArray writeTemplate(const 模版信息 &模版, const QImage &background)
{
    // Settings that readTemplate would refuse are never written; the caller gets an empty result
    // instead.
    if (templateSettingsProblem(模版) != TemplateProblem::None
        || templateNameProblem(模版.name) != TemplateProblem::None)
        return {};
    // A background of another size is stretched to the card, ignoring its shape, because
    // readTemplate refuses a picture whose size differs from the settings.
    QImage picture = background.size() == 模版.cardSize
        ? background
        : background.scaled(模版.cardSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The picture is converted to RGB32 before saving, which drops any alpha. A failed save gives
    // an empty result rather than a PNG without settings.
    if (!picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG"))
        return {};
    return withTemplateSettings(png, 模版);
}

} // namespace card
