#include "templatefile.h"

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
#include <array>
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

quint32 crc32(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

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
    qToBigEndian(crc32(typed), crc);
    out.append(crc, 4);
    return out;
}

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
        if (bytes.size() - at < 12)
            return std::nullopt;
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        if (length > quint32(bytes.size() - at - 12))
            return std::nullopt;
        Chunk c;
        c.start = at;
        c.type = bytes.mid(at + 4, 4);
        c.dataStart = at + 8;
        c.dataSize = qsizetype(length);
        c.end = c.dataStart + c.dataSize + 4;
        const quint32 crc = qFromBigEndian<quint32>(bytes.constData() + c.end - 4);
        if (crc != crc32(bytes.mid(at + 4, 4 + c.dataSize)))
            return std::nullopt;
        chunks.append(c);
        at = c.end;
        if (c.type == "IEND")
            return chunks;
    }
    return std::nullopt;
}

// The iTXt chunk's text when it is ours: keyword, no compression, no language.
std::optional<QByteArray> settingsText(const QByteArray &bytes, const Chunk &c)
{
    if (c.type != "iTXt")
        return std::nullopt;
    const QByteArray data = bytes.mid(c.dataStart, c.dataSize);
    const QByteArray keyword = QByteArray(SettingsKeyword) + '\0';
    if (!data.startsWith(keyword))
        return std::nullopt;
    return data.mid(keyword.size());
}

const QStringList SettingsKeys = {"format", "version", "name", "width", "height", "avatarLeft",
    "avatarTop", "avatarWidth", "avatarHeight", "textLeft", "textTop", "textColor", "font",
    "fontPixelSize", "fontWeight", "effect", "effectColor", "captions", "lineSpacing"};
const QStringList EffectNames = {"none", "outline", "shadow"};

QString colourName(qint32 bgr)
{
    return colorFromBgr(quint32(bgr)).name(QColor::HexRgb);
}

QString settingsProblem(const QString &what)
{
    return QStringLiteral("模版设置有误：%1。").arg(what);
}

// Reads the settings into the template, or says why they cannot be read.
QString readSettings(const QJsonObject &json, 模版信息 &模版)
{
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!SettingsKeys.contains(it.key()))
            return settingsProblem(QStringLiteral("有未知的设置"));
    }
    for (const QString &key : SettingsKeys) {
        if (!json.contains(key))
            return settingsProblem(QStringLiteral("缺少设置"));
    }
    if (json.value("format").toString() != QLatin1String(SettingsKeyword))
        return settingsProblem(QStringLiteral("不是本程序的模版"));
    const QJsonValue version = json.value("version");
    if (!version.isDouble() || version.toDouble() != 1.0) {
        if (version.isDouble() && version.toDouble() > 1.0)
            return QStringLiteral("这个模版来自更新的版本，请更新本程序后再导入。");
        return settingsProblem(QStringLiteral("版本"));
    }

    // Every number is a whole number within a range far wider than any card; the card's own
    // bounds are checked afterwards.
    bool numbersGood = true;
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
        static const QRegularExpression hex(QStringLiteral("^#[0-9a-fA-F]{6}$"));
        const QString name = json.value(QLatin1String(key)).toString();
        if (!hex.match(name).hasMatch())
            return false;
        into = qint32(bgrFromColor(QColor(name)));
        return true;
    };

    const QJsonValue name = json.value("name");
    if (!name.isString())
        return settingsProblem(QStringLiteral("名称"));
    模版.name = name.toString();
    if (const QString problem = templateNameProblem(模版.name); !problem.isEmpty())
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
        return settingsProblem(QStringLiteral("数值"));
    if (!colour("textColor", 模版.文字颜色) || !colour("effectColor", 模版.effectColor))
        return settingsProblem(QStringLiteral("颜色"));
    const QJsonValue font = json.value("font");
    if (!font.isString())
        return settingsProblem(QStringLiteral("字体"));
    模版.fontFamily = font.toString();
    const qsizetype effect = EffectNames.indexOf(json.value("effect").toString());
    if (effect < 0)
        return settingsProblem(QStringLiteral("文字效果"));
    模版.textEffect = TextEffect(effect);
    const QJsonValue captions = json.value("captions");
    if (!captions.isBool())
        return settingsProblem(QStringLiteral("标题显示"));
    模版.showCaptions = captions.toBool();
    return templateSettingsProblem(模版);
}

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

QString templateNameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("模版名称不能为空。");
    if (name.size() > TemplateNameLimit)
        return QStringLiteral("模版名称最多 %1 个字。").arg(TemplateNameLimit);
    if (name != name.trimmed() || !sys::isCleanText(name))
        return QStringLiteral("模版名称里有不能显示的字符。");
    return {};
}

QString templateSettingsProblem(const 模版信息 &模版)
{
    const int width = 模版.cardSize.width();
    const int height = 模版.cardSize.height();
    if (width < MinCardWidth || width > MaxCardWidth || height < MinCardHeight
        || height > MaxCardHeight)
        return QStringLiteral("名片尺寸应在 %1–%2 × %3–%4 之间。")
            .arg(MinCardWidth)
            .arg(MaxCardWidth)
            .arg(MinCardHeight)
            .arg(MaxCardHeight);
    const QRect card(0, 0, width, height);
    const QRect avatar(模版.头像左边, 模版.头像顶边, 模版.头像宽度, 模版.头像高度);
    const bool noAvatar = 模版.头像宽度 == 0 && 模版.头像高度 == 0;
    if (noAvatar ? !card.contains(avatar.topLeft())
                 : (模版.头像宽度 < 8 || 模版.头像高度 < 8 || !card.contains(avatar)))
        return settingsProblem(QStringLiteral("头像框不在名片内"));
    if (!card.contains(QPoint(模版.文字左边, 模版.文字顶边)))
        return settingsProblem(QStringLiteral("文字起点不在名片内"));
    if (模版.fontPixelSize != 0 && (模版.fontPixelSize < 8 || 模版.fontPixelSize > 72))
        return settingsProblem(QStringLiteral("字号应在 8–72 像素之间"));
    if (模版.fontWeight != 0 && (模版.fontWeight < 100 || 模版.fontWeight > 900))
        return settingsProblem(QStringLiteral("字重"));
    if (模版.fontFamily.size() > FontFamilyLimit || !sys::isCleanText(模版.fontFamily)
        || 模版.fontFamily != 模版.fontFamily.trimmed())
        return settingsProblem(QStringLiteral("字体名称"));
    if (模版.lineSpacing < 8 || 模版.lineSpacing > 100)
        return settingsProblem(QStringLiteral("行距应在 8–100 像素之间"));
    if (模版.textEffect != TextEffect::None && 模版.textEffect != TextEffect::Outline
        && 模版.textEffect != TextEffect::Shadow)
        return settingsProblem(QStringLiteral("文字效果"));
    return {};
}

TemplateReading readTemplate(const QByteArray &bytes, bool decodeBackground)
{
    if (bytes.size() > TemplateFileLimit)
        return {std::nullopt, QStringLiteral("文件超过 4 MB，不是模版。")};
    if (!bytes.startsWith(PngSignature))
        return {std::nullopt, QStringLiteral("这不是 PNG 图片，不是模版。")};
    const std::optional<QList<Chunk>> chunks = chunksOf(bytes);
    if (!chunks || chunks->isEmpty() || chunks->front().type != "IHDR"
        || chunks->front().dataSize != 13)
        return {std::nullopt, QStringLiteral("PNG 图片已损坏。")};

    std::optional<QByteArray> text;
    for (const Chunk &c : *chunks) {
        if (std::optional<QByteArray> found = settingsText(bytes, c)) {
            if (text)
                return {std::nullopt, settingsProblem(QStringLiteral("有两份设置"))};
            text = std::move(found);
        }
    }
    if (!text)
        return {std::nullopt, QStringLiteral("这张图片里没有模版设置。")};
    // Compression flag 0, method 0, no language, no translated keyword.
    if (!text->startsWith(QByteArray("\0\0\0\0", 4)))
        return {std::nullopt, settingsProblem(QStringLiteral("格式"))};
    const QByteArray json = text->mid(4);
    if (json.size() > TemplateSettingsLimit)
        return {std::nullopt, settingsProblem(QStringLiteral("设置过长"))};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {std::nullopt, settingsProblem(QStringLiteral("无法解读"))};

    模版信息 模版;
    if (const QString problem = readSettings(document.object(), 模版); !problem.isEmpty())
        return {std::nullopt, problem};

    const char *header = bytes.constData() + chunks->front().dataStart;
    const QSize declared(int(qFromBigEndian<quint32>(header) & 0x7FFFFFFF),
        int(qFromBigEndian<quint32>(header + 4) & 0x7FFFFFFF));
    if (declared != 模版.cardSize)
        return {std::nullopt, QStringLiteral("背景图片的尺寸与模版的名片尺寸不符。")};
    if (decodeBackground) {
        const Picture background = imaging::loadPicture(bytes);
        if (background.isNull())
            return {std::nullopt, QStringLiteral("背景图片无法读出。")};
        if (QSize(background.width(), background.height()) != 模版.cardSize)
            return {std::nullopt, QStringLiteral("背景图片的尺寸与模版的名片尺寸不符。")};
    }
    模版.背景图片 = bytes;
    return {std::move(模版), {}};
}

TemplateReading readTemplateHeader(const QString &path)
{
    const auto refused = [](const QString &problem) {
        return TemplateReading {std::nullopt, problem};
    };
    const int fd = ::open(QFile::encodeName(path).constData(),
        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refused(QStringLiteral("无法读取模版文件。"));
    struct CloseOnExit
    {
        int fd;
        ~CloseOnExit() { ::close(fd); }
    } closer {fd};
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return refused(QStringLiteral("无法读取模版文件。"));
    if (info.st_size > TemplateFileLimit)
        return refused(QStringLiteral("文件超过 4 MB，不是模版。"));
    const qint64 size = info.st_size;
    const auto readAt = [&](qint64 at, qint64 count) {
        QByteArray bytes;
        if (at < 0 || count < 0 || at + count > size)
            return bytes;
        bytes.resize(qsizetype(count));
        qint64 done = 0;
        while (done < count) {
            const ssize_t got
                = ::pread(fd, bytes.data() + done, size_t(count - done), off_t(at + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return QByteArray();
            done += got;
        }
        return bytes;
    };

    // The chunks that matter, copied whole (length, type, data, CRC) into a small PNG that
    // readTemplate then checks as it checks a whole file.
    QByteArray header = readAt(0, PngSignature.size());
    if (header != PngSignature)
        return refused(QStringLiteral("这不是 PNG 图片，不是模版。"));
    const QByteArray settingsStart = QByteArray(SettingsKeyword) + '\0';
    qint64 at = PngSignature.size();
    for (int count = 0; count < ChunkLimit; ++count) {
        const QByteArray head = readAt(at, 8);
        if (head.size() != 8)
            return refused(QStringLiteral("PNG 图片已损坏。"));
        const qint64 length = qFromBigEndian<quint32>(head.constData());
        const QByteArray type = head.mid(4, 4);
        if (length > size - at - 12)
            return refused(QStringLiteral("PNG 图片已损坏。"));
        bool wanted = count == 0 || type == "IEND";
        if (type == "iTXt" && length <= settingsStart.size() + 4 + TemplateSettingsLimit) {
            wanted = readAt(at + 8, qMin<qint64>(length, settingsStart.size())) == settingsStart;
        }
        if (wanted) {
            const QByteArray whole = readAt(at, 12 + length);
            if (whole.size() != 12 + length)
                return refused(QStringLiteral("PNG 图片已损坏。"));
            header += whole;
        }
        at += 12 + length;
        if (type == "IEND") {
            TemplateReading reading = readTemplate(header, false);
            if (reading.value) {
                reading.value->背景图片.clear();
                reading.value->filePath = path;
            }
            return reading;
        }
    }
    return refused(QStringLiteral("PNG 图片已损坏。"));
}

QByteArray withTemplateSettings(const QByteArray &png, const 模版信息 &模版)
{
    const std::optional<QList<Chunk>> chunks = chunksOf(png);
    if (!chunks || chunks->isEmpty() || chunks->front().type != "IHDR")
        return {};
    QByteArray data = QByteArray(SettingsKeyword) + QByteArray("\0\0\0\0\0", 5);
    data += settingsJson(模版);
    QByteArray out = PngSignature;
    for (const Chunk &c : *chunks) {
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
    if (!templateSettingsProblem(模版).isEmpty() || !templateNameProblem(模版.name).isEmpty())
        return {};
    QImage picture = background.size() == 模版.cardSize
        ? background
        : background.scaled(模版.cardSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG"))
        return {};
    return withTemplateSettings(png, 模版);
}

} // namespace card
