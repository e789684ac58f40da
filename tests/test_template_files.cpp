// A member's template as a PNG file: written and read back, hostile files refused with a reason
// and nothing kept, and the folder of templates: import, rename, delete, read at start.

#include "cardmessages.h"
#include "cardrenderer.h"
#include "membertemplates.h"
#include "templatebackground.h"
#include "templatefile.h"
#include "templates.h"
#include "templatestore.h"
#include "testpictures.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>
#include <array>
#include <gtest/gtest.h>

using namespace card;

namespace {

// Red rises across the width and blue down the height, with green held at 80, so nearly every
// pixel differs and a round trip that moved or lost pixels is caught. With integer division, the
// last column of 550 gets red 549*255/550 = 254.
QImage gradient(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / size.width(), 80, y * 255 / size.height()));
    return image;
}

// The reflected CRC-32 with polynomial EDB88320, worked bit by bit without a table and with
// all-ones start and final XOR, as PNG chunks use.
quint32 crc32(const QByteArray &bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        c ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// Writes a PNG chunk: the data length as four big-endian bytes, the type, the data, then the CRC
// of type and data only. chunk("IEND", {}) gives 12 bytes: four zeros, "IEND" and its CRC.
QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    char number[4];
    qToBigEndian(quint32(data.size()), number);
    QByteArray out(number, 4);
    out += type + data;
    qToBigEndian(crc32(type + data), number);
    return out + QByteArray(number, 4);
}

// The good file with its settings chunk's payload (after the keyword) replaced, or a second
// settings chunk added.
QByteArray withPayload(const QByteArray &good, const QByteArray &payload, bool second = false)
{
    // Signature (8) and IHDR (25), then our chunk.
    const qsizetype ours = 8 + 25;
    // Relies on the settings chunk coming straight after IHDR in what writeTemplate produces; this
    // reads its data length.
    const quint32 length = qFromBigEndian<quint32>(good.constData() + ours);
    // An iTXt chunk begins with its keyword and a NUL, 17 + 1 = 18 bytes here. Callers add four
    // more bytes: the compression flag, the method, and the empty language tag and translated
    // keyword, each ending in NUL.
    const QByteArray replacement = chunk("iTXt", QByteArray("namecard-template\0", 18) + payload);
    // A second chunk goes in before the original, which is kept.
    if (second)
        return good.left(ours) + replacement + good.mid(ours);
    // Otherwise the old chunk is skipped whole: 12 bytes of length, type and CRC, plus its data.
    return good.left(ours) + replacement + good.mid(ours + 12 + qsizetype(length));
}

// Declared ahead because withRawName needs it before its definition.
QJsonObject settingsOf(const QByteArray &good);

// The good file with its name written as raw JSON text, escapes and all.
QByteArray withRawName(const QByteArray &good, const QByteArray &rawName)
{
    QJsonObject json = settingsOf(good);
    json["name"] = "NAME-HERE";
    QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
    text.replace("NAME-HERE", rawName);
    return withPayload(good, QByteArray(4, '\0') + text);
}

QJsonObject settingsOf(const QByteArray &good)
{
    // The data begins eight bytes into the chunk, after length and type. Skipping 18 + 4 bytes
    // passes the keyword, its NUL and the four header bytes, which assumes empty language and
    // translated keyword fields.
    const qsizetype ours = 8 + 25;
    const quint32 length = qFromBigEndian<quint32>(good.constData() + ours);
    const QByteArray data = good.mid(ours + 8, qsizetype(length));
    return QJsonDocument::fromJson(data.mid(18 + 4)).object();
}

// Writes the object as indented JSON behind four zero bytes, meaning an uncompressed chunk with no
// language tag.
QByteArray withSettings(const QByteArray &good, const QJsonObject &json)
{
    return withPayload(good, QByteArray(4, '\0') + QJsonDocument(json).toJson());
}

// Reads the current settings, replaces one key and writes them back, so every other setting stays
// valid and only the chosen one is under test.
QByteArray withSetting(const QByteArray &good, const char *key, const QJsonValue &value)
{
    QJsonObject json = settingsOf(good);
    json[QLatin1String(key)] = value;
    return withSettings(good, json);
}

// Writes a template over a 550 by 150 background and reads it back, comparing every setting and
// the pixels.
TEST(TemplateFile, ATemplateIsReadBackAsItWasWritten)
{
    const 模版信息 written = sampleTemplate();
    const QByteArray bytes = writeTemplate(written, gradient(QSize(550, 150)));
    ASSERT_FALSE(bytes.isEmpty());
    const TemplateReading reading = readTemplate(bytes);
    // When reading fails, the message shows the problem's text.
    ASSERT_TRUE(reading.value) << templateProblemText(reading.problem).toStdString();
    const 模版信息 &read = *reading.value;
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.cardSize, written.cardSize);
    // The avatar box is compared through avatarBoxOf rather than field by field.
    EXPECT_EQ(avatarBoxOf(read), avatarBoxOf(written));
    EXPECT_EQ(read.文字颜色, written.文字颜色);
    EXPECT_EQ(read.文字左边, written.文字左边);
    EXPECT_EQ(read.文字顶边, written.文字顶边);
    EXPECT_EQ(read.fontFamily, written.fontFamily);
    EXPECT_EQ(read.fontPixelSize, written.fontPixelSize);
    EXPECT_EQ(read.fontWeight, written.fontWeight);
    EXPECT_EQ(read.textEffect, written.textEffect);
    EXPECT_EQ(read.effectColor, written.effectColor);
    EXPECT_EQ(read.showCaptions, written.showCaptions);
    EXPECT_EQ(read.lineSpacing, written.lineSpacing);
    // The file is a picture any viewer shows: the background at the card's size.
    EXPECT_EQ(
        QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32), gradient(QSize(550, 150)));
}

// Every case below must be refused with a problem that is not None, and with a reason worded in
// Chinese.
TEST(TemplateFile, AHostileFileIsRefusedWithAReason)
{
    const QByteArray good = writeTemplate(sampleTemplate(), gradient(QSize(550, 150)));
    ASSERT_TRUE(readTemplate(good).value);
    QByteArray badCrc = good;
    // Byte 40 is the last letter of the settings chunk's type: 8 signature bytes and 25 of IHDR
    // bring us to 33, then four bytes of length. Flipping its low bit makes "iTXt" into "iTXu", so
    // the stored CRC no longer matches.
    badCrc[40] = char(badCrc[40] ^ 1);
    // A PNG of the same picture that carries no settings chunk.
    const QByteArray plainPng = encoded(gradient(QSize(550, 150)));
    // A header that declares the card's size over image data that is no picture.
    const QByteArray header = good.left(8 + 25);
    // The whole settings chunk: 12 bytes of framing plus the data length read at offset 33.
    const QByteArray settings
        = good.mid(8 + 25, 12 + qFromBigEndian<quint32>(good.constData() + 33));
    // Every chunk is well framed with a correct CRC, but the 64 bytes of 'x' are not compressed
    // image data, so only decoding the picture can find the fault.
    const QByteArray undecodable
        = header + settings + chunk("IDAT", QByteArray(64, 'x')) + chunk("IEND", {});
    // A key the reader does not know, and a required one taken out.
    QJsonObject unknown = settingsOf(good);
    unknown["script"] = "alert(1)";
    QJsonObject missing = settingsOf(good);
    missing.remove("lineSpacing");

    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    // Some bounds can be read from the cases: a width of 500 fails because the picture is 550
    // wide; a text top of 150 is already past the 150-pixel height; 41 characters is a name too
    // long, while the import test keeps 40. Two lone surrogates are written as raw JSON escapes
    // because a QString value would not carry them as is.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"a GIF", QByteArray("GIF89a\x01\x00\x01\x00", 10)},
        {"past the size limit", good + QByteArray(TemplateFileLimit, '\0')},
        {"cut short", good.left(good.size() / 2)},
        {"a damaged chunk", badCrc},
        {"a PNG without settings", plainPng},
        {"two settings", withPayload(good, QByteArray(4, '\0') + "{}", true)},
        {"compressed settings", withPayload(good, QByteArray("\1\0\0\0", 4) + "x\x9c")},
        {"not JSON", withPayload(good, QByteArray(4, '\0') + "{\"name\":")},
        {"a JSON array", withPayload(good, QByteArray(4, '\0') + "[1,2]")},
        {"settings past their limit",
            withPayload(good,
                QByteArray(4, '\0') + QJsonDocument(settingsOf(good)).toJson()
                    + QByteArray(TemplateSettingsLimit, ' '))},
        {"an unknown setting", withSettings(good, unknown)},
        {"a missing setting", withSettings(good, missing)},
        {"another format", withSetting(good, "format", "other")},
        {"a later version", withSetting(good, "version", 2)},
        {"version as text", withSetting(good, "version", "1")},
        {"too wide", withSetting(good, "width", 900)},
        {"too low", withSetting(good, "height", 20)},
        {"a size the picture has not", withSetting(good, "width", 500)},
        {"a fraction", withSetting(good, "textLeft", 1.5)},
        {"a huge number", withSetting(good, "textTop", 1e300)},
        {"a number as text", withSetting(good, "avatarLeft", "20")},
        {"the avatar past the edge", withSetting(good, "avatarLeft", 500)},
        {"a negative avatar box", withSetting(good, "avatarWidth", -10)},
        {"the text origin past the edge", withSetting(good, "textTop", 150)},
        {"a negative text origin", withSetting(good, "textLeft", -1)},
        {"an empty name", withSetting(good, "name", "")},
        {"a blank name", withSetting(good, "name", "   ")},
        {"a name too long", withSetting(good, "name", QString(41, QChar(0x6C38)))},
        {"a name with a direction override", withSetting(good, "name", "abc\u202Egnp.exe")},
        {"a name with a line break", withSetting(good, "name", "a\nb")},
        {"a name with a line separator", withSetting(good, "name", "a\u2028b")},
        {"a name with a paragraph separator", withSetting(good, "name", "a\u2029b")},
        {"a name with a zero-width space", withSetting(good, "name", "ad\u200Bmin")},
        {"a name with a right-to-left isolate", withSetting(good, "name", "a\u2067b")},
        {"a name with a byte order mark", withSetting(good, "name", QStringLiteral("a\uFEFFb"))},
        {"a name with a tag character", withSetting(good, "name", QStringLiteral("a\U000E0041"))},
        {"a name with a joiner between blanks", withSetting(good, "name", "a \u200D b")},
        {"a name with a lone high surrogate", withRawName(good, R"(a\ud800b)")},
        {"a name with a lone low surrogate", withRawName(good, R"(\udc00ab)")},
        {"a font name with an override", withSetting(good, "font", "Noto\u202ESans")},
        {"a name as a number", withSetting(good, "name", 5)},
        {"a font size too large", withSetting(good, "fontPixelSize", 500)},
        {"a weight out of range", withSetting(good, "fontWeight", 5000)},
        {"a font name too long", withSetting(good, "font", QString(200, 'a'))},
        {"a line spacing of 0", withSetting(good, "lineSpacing", 0)},
        {"a colour by name", withSetting(good, "textColor", "red")},
        {"an unknown effect", withSetting(good, "effect", "glow")},
        {"captions as a number", withSetting(good, "captions", 1)},
        {"a background that does not decode", undecodable},
    };
    // Each case is read on its own, and SCOPED_TRACE names it when a check fails.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TemplateReading reading = readTemplate(c.bytes);
        EXPECT_FALSE(reading.value);
        EXPECT_NE(reading.problem, TemplateProblem::None);
        // The reason is told in Chinese.
        const QString told = templateProblemText(reading.problem);
        // At least one character of the reason must lie in the CJK Unified Ideographs block,
        // U+4E00 to U+9FFF.
        EXPECT_TRUE(std::any_of(told.begin(), told.end(),
            [](QChar ch) { return ch.unicode() >= 0x4E00 && ch.unicode() <= 0x9FFF; }));
    }
}

// A file that cannot be opened reads as empty, so checks on a missing file compare against an
// empty array.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own data folder through XDG_DATA_HOME, so templateFolder() lies inside a
// fresh temporary folder, and a second folder stands for files outside it.
class TemplateFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        // Set before any test body runs, so every later call to templateFolder() resolves under
        // this folder.
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        ASSERT_TRUE(m_outside.isValid());
    }

    // Returns the path even when opening fails; the file is closed and written out when it goes
    // out of scope at return.
    QString writeOutside(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_outside.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Hidden names are listed too, so a half-written copy starting with '.' would be counted;
    // folders are not.
    QStringList folderFiles() const
    {
        return QDir(templateFolder()).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir m_data;
    QTemporaryDir m_outside;
};

// After loading the built-ins and then the member's templates from an empty folder, only the
// built-ins are in the table; templateTitle counts from 1.
TEST_F(TemplateFolder, AFreshAccountHasTheFourTemplatesOnly)
{
    EXPECT_TRUE(templateFolder().startsWith(m_data.path()));
    loadBuiltinTemplates();
    loadMemberTemplates();
    EXPECT_EQ(qsizetype(模版表.size()), BuiltinTemplateCount);
    EXPECT_EQ(templateTitle(1), QStringLiteral("名片模版1"));
    EXPECT_EQ(templateTitle(4), QStringLiteral("名片模版4"));
}

TEST_F(TemplateFolder, ImportRenameAndDelete)
{
    const QByteArray good = writeTemplate(sampleTemplate(), gradient(QSize(550, 150)));
    // The source is already named 晚霞.png, the default sample's name; the numbering test shows that
    // the kept file is named from the settings inside, not from the source's name.
    const TemplateChange imported = importTemplate(writeOutside("晚霞.png", good));
    ASSERT_TRUE(imported.done()) << templateChangeText(imported).toStdString();
    EXPECT_TRUE(imported.path.startsWith(templateFolder()));

    EXPECT_EQ(QFileInfo(imported.path).fileName(), QStringLiteral("晚霞.png"));
    EXPECT_EQ(imported.name, QStringLiteral("晚霞"));

    // A hostile file is refused and nothing of it is kept.
    const TemplateChange hostile
        = importTemplate(writeOutside("bad.png", withSetting(good, "avatarLeft", 9999)));
    EXPECT_FALSE(hostile.done());
    EXPECT_TRUE(hostile.path.isEmpty());
    EXPECT_EQ(folderFiles().size(), 1);

    const TemplateChange made
        = saveNewTemplate(sampleTemplate(QStringLiteral("Aurora")), gradient(QSize(550, 150)));
    ASSERT_TRUE(made.done()) << templateChangeText(made).toStdString();

    // The member's templates follow the four, by name.
    loadBuiltinTemplates();
    loadMemberTemplates();
    ASSERT_EQ(模版表.size(), 6u);
    EXPECT_EQ(templateTitle(5), QStringLiteral("Aurora"));
    EXPECT_EQ(templateTitle(6), QStringLiteral("晚霞"));
    // The table counts from 0 while templateTitle counts from 1, so index 5 is title 6, the
    // imported 晚霞.
    EXPECT_EQ(模版表[5].filePath, imported.path);

    // "aurora" differs from the existing Aurora only in case and is refused, so names clash
    // regardless of letter case; an empty name is refused too.
    EXPECT_FALSE(renameTemplate(imported.path, QStringLiteral("aurora")).done());
    EXPECT_FALSE(renameTemplate(imported.path, QString()).done());
    // Renaming renames the file too.
    const TemplateChange renamedChange = renameTemplate(imported.path, QStringLiteral("暮色"));
    ASSERT_TRUE(renamedChange.done()) << templateChangeText(renamedChange).toStdString();
    EXPECT_EQ(QFileInfo(renamedChange.path).fileName(), QStringLiteral("暮色.png"));
    EXPECT_FALSE(QFileInfo::exists(imported.path));
    // The settings inside the file carry the new name as well, not only the file's name.
    const TemplateReading renamed = readTemplate(contentsOf(renamedChange.path));
    ASSERT_TRUE(renamed.value);
    EXPECT_EQ(renamed.value->name, QStringLiteral("暮色"));

    // Only the folder's files are deleted.
    const QString outside = writeOutside("keep.png", good);
    EXPECT_FALSE(deleteTemplate(outside).done());
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(deleteTemplate(renamedChange.path).done());
    EXPECT_TRUE(deleteTemplate(made.path).done());
    // Both deletions leave nothing in the folder.
    EXPECT_TRUE(folderFiles().isEmpty());
}

// A dropped file is offered as a template when it carries the settings chunk, whatever its
// settings say; a picture, a card, a cut file or another iTXt chunk is not.
TEST(TemplateFile, IsKnownByItsSettingsChunk)
{
    // Only the keyword is looked for, so a template whose settings break the rules is still
    // offered, and is refused later when read.
    const QByteArray good = writeTemplate(sampleTemplate(), gradient(QSize(550, 150)));
    const QByteArray plainPng = encoded(gradient(QSize(30, 20)));
    ASSERT_FALSE(plainPng.isEmpty());
    // The keyword's position inside the first copy of the file.
    const qsizetype settings = good.indexOf("namecard-template");
    ASSERT_GT(settings, 0);
    QByteArray otherKeyword = good;
    // A keyword of the same 17 bytes, so the chunk's layout is unchanged and only the keyword
    // differs.
    otherKeyword.replace(settings, 17, "namecard-templatX");
    const struct
    {
        const char *what;
        QByteArray bytes;
        bool offered;
    } cases[] = {
        {"a template", good, true},
        {"a template whose settings fail", withSetting(good, "avatarLeft", 9999), true},
        {"a plain PNG", plainPng, false},
        {"another iTXt keyword", otherKeyword, false},
        {"cut before its settings", good.left(settings - 8), false},
        {"a BMP", QByteArray("BM") + QByteArray(60, '\0'), false},
        {"nothing", QByteArray(), false},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.what);
        EXPECT_EQ(carriesTemplateSettings(entry.bytes), entry.offered);
    }
}

// A template's file is named after it, made safe for a file name and bounded.
TEST(TemplateFileName, IsTheTemplatesNameMadeSafe)
{
    // Separators and tabs become underscores; leading and trailing dots and spaces are dropped;
    // invisible and direction-control characters vanish. A name with nothing left becomes 模版.
    // U+20BB7 takes two UTF-16 units, yet TemplateFileBaseLimit of them survive, so the limit
    // counts whole characters.
    const struct
    {
        QString name;
        QString file;
    } cases[] = {
        {QStringLiteral("晚霞"), QStringLiteral("晚霞.png")},
        {QStringLiteral("a/b\\c"), QStringLiteral("a_b_c.png")},
        {QStringLiteral("..hidden"), QStringLiteral("hidden.png")},
        {QStringLiteral(" . 前后 "), QStringLiteral("前后.png")},
        {QStringLiteral("tab\there"), QStringLiteral("tab_here.png")},
        {QStringLiteral("zero\u200Bwidth"), QStringLiteral("zerowidth.png")},
        {QStringLiteral("\u202Egnp.exe"), QStringLiteral("gnp.exe.png")},
        {QStringLiteral("..."), QStringLiteral("模版.png")},
        {QString(), QStringLiteral("模版.png")},
        {QString(60, QChar(u'云')), QString(TemplateFileBaseLimit, QChar(u'云')) + ".png"},
        {QStringLiteral("\U00020BB7").repeated(50),
            QStringLiteral("\U00020BB7").repeated(TemplateFileBaseLimit) + ".png"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name.toStdString());
        EXPECT_EQ(templateFileName(entry.name), entry.file);
    }
}

// Two templates of one file name are numbered; an imported template whose name is taken (by a
// member's template or a built-in) is kept under a numbered name rather than refused.
TEST_F(TemplateFolder, ATakenNameIsNumberedOnImport)
{
    // Each import reads a new outside file; a clash gets the lowest free " (n)" suffix. A
    // 40-character name that clashes is cut to 36 characters so that with " (2)" it is again 40.
    const QByteArray good = writeTemplate(sampleTemplate(), gradient(QSize(550, 150)));
    const struct
    {
        QByteArray bytes;
        QString name;
        QString file;
    } imports[] = {
        {good, QStringLiteral("晚霞"), QStringLiteral("晚霞.png")},
        {good, QStringLiteral("晚霞 (2)"), QStringLiteral("晚霞 (2).png")},
        {good, QStringLiteral("晚霞 (3)"), QStringLiteral("晚霞 (3).png")},
        {withSetting(good, "name", QStringLiteral("名片模版1")), QStringLiteral("名片模版1 (2)"),
            QStringLiteral("名片模版1 (2).png")},
        {withSetting(good, "name", QString(40, QChar(u'霞'))), QString(40, QChar(u'霞')),
            QString(40, QChar(u'霞')) + ".png"},
        {withSetting(good, "name", QString(40, QChar(u'霞'))), QString(36, QChar(u'霞')) + " (2)",
            QString(36, QChar(u'霞')) + " (2).png"},
    };
    // Numbers the source files in1.png, in2.png and so on, so no import reads the file of another.
    int n = 0;
    for (const auto &entry : imports) {
        SCOPED_TRACE(entry.name.toStdString());
        const TemplateChange imported
            = importTemplate(writeOutside(QStringLiteral("in%1.png").arg(++n), entry.bytes));
        ASSERT_TRUE(imported.done()) << templateChangeText(imported).toStdString();
        EXPECT_EQ(imported.name, entry.name);
        EXPECT_EQ(QFileInfo(imported.path).fileName(), entry.file);
        const TemplateReading kept = readTemplate(contentsOf(imported.path));
        ASSERT_TRUE(kept.value) << templateProblemText(kept.problem).toStdString();
        EXPECT_EQ(kept.value->name, entry.name);
    }
    // Each of the six imports is kept as its own file in the folder.
    EXPECT_EQ(readStoredTemplates().size(), qsizetype(std::size(imports)));
}

// A rename to a built-in's name or to another template's is refused and changes nothing; a file
// whose name is taken by another template's file is numbered, and a file of an older release
// (named by its hash) is renamed after its template.
TEST_F(TemplateFolder, RenameRefusesTakenNamesAndRenamesTheFile)
{
    const TemplateChange dusk
        = saveNewTemplate(sampleTemplate(QStringLiteral("晚霞")), gradient(QSize(550, 150)));
    ASSERT_TRUE(dusk.done()) << templateChangeText(dusk).toStdString();
    ASSERT_TRUE(QDir().mkpath(templateFolder()));
    // A file named by a hash rather than by its template, holding a template named 旧的.
    const QString old = QDir(templateFolder()).filePath("52eb7b4f610d395b.png");
    QFile::copy(
        writeOutside("old.png",
            writeTemplate(sampleTemplate(QStringLiteral("旧的")), gradient(QSize(550, 150)))),
        old);
    const QByteArray before = contentsOf(old);
    // Two built-in names, one padded with spaces that must be trimmed before comparing, and the
    // member's own 晚霞; each rename is refused and the file's bytes stay the same.
    for (const QString &taken : {QStringLiteral("名片模版1"), QStringLiteral("名片模版4"),
             QStringLiteral(" 名片模版2 "), QStringLiteral("晚霞")}) {
        SCOPED_TRACE(taken.toStdString());
        EXPECT_FALSE(renameTemplate(old, taken).done());
        EXPECT_EQ(contentsOf(old), before);
    }
    // A name of its own whose file name another template's file has.
    ASSERT_TRUE(QFile::rename(dusk.path, QDir(templateFolder()).filePath("暮色.png")));
    const TemplateChange renamed = renameTemplate(old, QStringLiteral("暮色"));
    ASSERT_TRUE(renamed.done()) << templateChangeText(renamed).toStdString();
    EXPECT_EQ(QFileInfo(renamed.path).fileName(), QStringLiteral("暮色 (2).png"));
    EXPECT_FALSE(QFileInfo::exists(old));
    // Sorted by name, "暮色 (2).png" comes first because a space (0x20) sorts before '.' (0x2E).
    EXPECT_EQ(folderFiles(), QStringList({"暮色 (2).png", "暮色.png"}));
    // Renamed again to the name it has, it stays in its file.
    const TemplateChange again = renameTemplate(renamed.path, QStringLiteral("暮色"));
    ASSERT_TRUE(again.done()) << templateChangeText(again).toStdString();
    EXPECT_EQ(again.path, renamed.path);
    EXPECT_EQ(folderFiles().size(), 2);
    // The rename leaves the folder at two files, so the old file is removed, not copied.
    const TemplateChange kept = renameTemplate(renamed.path, QStringLiteral("Dusk"));
    ASSERT_TRUE(kept.done());
    EXPECT_EQ(QFileInfo(kept.path).fileName(), QStringLiteral("Dusk.png"));
    EXPECT_EQ(folderFiles().size(), 2);
}

// A member's template is exported as the same bytes; a built-in or a file outside the folder is
// not.
TEST_F(TemplateFolder, ExportWritesACopy)
{
    // Only a template file inside the folder can be exported, and the copy must match it byte for
    // byte.
    const TemplateChange made
        = saveNewTemplate(sampleTemplate(QStringLiteral("晚霞")), gradient(QSize(550, 150)));
    ASSERT_TRUE(made.done()) << templateChangeText(made).toStdString();
    const QString destination = m_outside.filePath("shared.png");
    const TemplateChange exported = exportTemplate(made.path, destination);
    ASSERT_TRUE(exported.done()) << templateChangeText(exported).toStdString();
    EXPECT_EQ(exported.name, QStringLiteral("晚霞"));
    EXPECT_EQ(contentsOf(destination), contentsOf(made.path));
    // An empty source and a source outside the folder are refused, and neither destination is
    // created.
    EXPECT_FALSE(exportTemplate(QString(), m_outside.filePath("none.png")).done());
    EXPECT_FALSE(exportTemplate(destination, m_outside.filePath("again.png")).done());
    EXPECT_FALSE(QFileInfo::exists(m_outside.filePath("none.png")));
    EXPECT_FALSE(QFileInfo::exists(m_outside.filePath("again.png")));
}

TEST_F(TemplateFolder, AFolderFileThatIsNoTemplateIsPassedOver)
{
    // A file that is no picture and a folder named like a picture are both put beside one real
    // template; only the real one is loaded, giving four plus one.
    ASSERT_TRUE(QDir().mkpath(templateFolder()));
    QFile junk(QDir(templateFolder()).filePath("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    ASSERT_TRUE(QDir().mkpath(QDir(templateFolder()).filePath("folder.png")));
    ASSERT_TRUE(saveNewTemplate(sampleTemplate(), gradient(QSize(550, 150))).done());
    loadBuiltinTemplates();
    loadMemberTemplates();
    ASSERT_EQ(模版表.size(), 5u);
    EXPECT_EQ(模版表.back().name, QStringLiteral("晚霞"));
}

// The folder is listed from each file's header and end; a background is read when first drawn,
// without the chunks only other programs read, and a picture that breaks is refused then with
// its reason, never drawn black.
TEST_F(TemplateFolder, ListedByHeaderAndDrawnFromThePictureAlone)
{
    // Listing reads only each file's header and end; the background is decoded later by
    // templateBackground.
    ASSERT_TRUE(QDir().mkpath(templateFolder()));
    const auto file = [](const QString &name) {
        return writeTemplate(sampleTemplate(name), gradient(QSize(550, 150)));
    };
    // Inserts bytes just before the final 12, which hold the empty IEND chunk.
    const auto beforeEnd = [](const QByteArray &png, const QByteArray &inserted) {
        return png.left(png.size() - 12) + inserted + png.right(12);
    };
    QByteArray broken = file(QStringLiteral("破损"));
    // Offset of the IDAT type; four bytes further on the image data begins.
    const qsizetype data = broken.indexOf("IDAT");
    ASSERT_GT(data, 0);
    // Flips bits in the 21st byte of the image data and leaves the CRC alone, so the header and
    // the end still look sound.
    broken[data + 4 + 20] = char(broken[data + 4 + 20] ^ 0x55);
    struct Case
    {
        const char *what;
        QByteArray bytes;
        bool listed;
        TemplateProblem drawn;
    };
    // 2 << 20 is 2,097,152 bytes of another program's chunk, which is passed over when drawing.
    // Data that breaks is listed but gives DamagedPng when drawn. Cutting 12 bytes removes IEND,
    // so that file is not listed.
    const Case cases[] = {
        {"a 2 MB chunk of another program's",
            beforeEnd(file(QStringLiteral("附注")), chunk("prVt", QByteArray(2 << 20, 'x'))), true,
            TemplateProblem::None},
        {"picture data that breaks", broken, true, TemplateProblem::DamagedPng},
        {"a file cut short", file(QStringLiteral("半截")).chopped(12), false,
            TemplateProblem::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is emptied for every case, so the listing holds at most t.png.
        QDir(templateFolder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(templateFolder()));
        QFile out(QDir(templateFolder()).filePath("t.png"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        const QList<模版信息> listed = readStoredTemplates();
        ASSERT_EQ(listed.size(), c.listed ? 1 : 0);
        if (!c.listed)
            continue;
        // At listing time no background has been decoded yet.
        EXPECT_TRUE(listed.front().背景图片.isEmpty());
        const TemplateBackground background = templateBackground(listed.front());
        EXPECT_EQ(background.problem, c.drawn);
        // A picture comes back exactly when there is no problem, so a broken background gives no
        // image at all rather than a black one.
        EXPECT_EQ(background.picture.isNull(), c.drawn != TemplateProblem::None);
    }
}

// A joiner between emoji, a joiner after a variation selector, a non-joiner inside a Persian word
// and a character beyond U+FFFF are all kept, although a zero-width space or a joiner between
// blanks is refused.
TEST(TemplateFile, ANameWithAnEmojiSequenceOrAJoinedScriptIsKept)
{
    const QByteArray good = writeTemplate(sampleTemplate(), gradient(QSize(550, 150)));
    // A joiner between two emoji, after a variation selector, and a non-joiner inside a word.
    for (const QString &name : {QStringLiteral("\U0001F469\u200D\U0001F4BB工作室"),
             QStringLiteral("\U0001F3F3\uFE0F\u200D\U0001F308"),
             QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"),
             QStringLiteral("\U00020BB7野家")}) {
        SCOPED_TRACE(name.toStdString());
        const TemplateReading reading = readTemplate(withSetting(good, "name", name));
        ASSERT_TRUE(reading.value) << templateProblemText(reading.problem).toStdString();
        EXPECT_EQ(reading.value->name, name);
    }
}

// Links planted in the folder, to a template and to a file elsewhere: listing passes over them,
// renaming and deleting refuse them, and what they point to stays byte for byte as it was.
TEST_F(TemplateFolder, ALinkInTheFolderIsNeverFollowed)
{
    const QByteArray good = writeTemplate(sampleTemplate(), gradient(QSize(550, 150)));
    const TemplateChange own
        = saveNewTemplate(sampleTemplate(QStringLiteral("自己的")), gradient(QSize(550, 150)));
    ASSERT_TRUE(own.done()) << templateChangeText(own).toStdString();
    const QByteArray outsideTemplate
        = writeTemplate(sampleTemplate(QStringLiteral("外面")), gradient(QSize(550, 150)));
    // A valid template and a plain text file, both outside the folder, that the planted link
    // points at in turn.
    const QString targets[] = {
        writeOutside("outside-template.png", outsideTemplate),
        writeOutside("notes.txt", "the member's own notes\n"),
    };
    const QDir folder(templateFolder());
    int renames = 0;
    QString ownPath = own.path;
    for (const QString &target : targets) {
        SCOPED_TRACE(target.toStdString());
        const QByteArray before = contentsOf(target);
        // The link is removed and made again each pass, so it points at the current target.
        const QString link = folder.filePath(QStringLiteral("planted.png"));
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(target, link));

        // Only the member's own template is listed, under its path as changed by the renames so
        // far.
        const QList<模版信息> listed = readStoredTemplates();
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed.front().filePath, ownPath);
        EXPECT_FALSE(renameTemplate(link, QStringLiteral("改过")).done());
        EXPECT_FALSE(deleteTemplate(link).done());
        EXPECT_EQ(contentsOf(target), before);
        // Refusing the link left it a link; it was not replaced by a file.
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        // The folder's own template still renames, next to the link.
        const TemplateChange renamed
            = renameTemplate(ownPath, QStringLiteral("自己的%1").arg(++renames));
        ASSERT_TRUE(renamed.done()) << templateChangeText(renamed).toStdString();
        ownPath = renamed.path;
        EXPECT_EQ(contentsOf(target), before);
    }

    // A dangling link where a new template would be written: the new file goes beside it and
    // nothing is made where it points.
    const QString nowhere = m_outside.filePath("made-through-a-link.png");
    // A link named 晚霞.png pointing at a file that does not exist, where the import would otherwise
    // write.
    ASSERT_TRUE(QFile::link(nowhere, folder.filePath("晚霞.png")));
    const TemplateChange made = importTemplate(writeOutside("晚霞.png", good));
    ASSERT_TRUE(made.done()) << templateChangeText(made).toStdString();
    // The import steps round the link to the next number, and the file it writes holds exactly the
    // source bytes.
    EXPECT_EQ(QFileInfo(made.path).fileName(), QStringLiteral("晚霞 (2).png"));
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_EQ(contentsOf(made.path), good);
    // No unfinished copy is left behind.
    for (const QString &name : folderFiles())
        EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
}

// A templates folder that is itself a link leads nowhere: nothing is read from where it points
// and nothing is written there.
TEST_F(TemplateFolder, AFolderThatIsALinkIsNotUsed)
{
    // The templates folder's parent is created and a link to the outside folder is placed at the
    // folder's own path.
    const QByteArray outsideTemplate
        = writeTemplate(sampleTemplate(QStringLiteral("外面")), gradient(QSize(550, 150)));
    writeOutside("outside-template.png", outsideTemplate);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(templateFolder()).absolutePath()));
    ASSERT_TRUE(QFile::link(m_outside.path(), templateFolder()));
    // Nothing is listed from the linked folder, saving is refused, and the outside folder still
    // holds only the file written there.
    EXPECT_TRUE(readStoredTemplates().isEmpty());
    EXPECT_FALSE(
        saveNewTemplate(sampleTemplate(QStringLiteral("新的")), gradient(QSize(550, 150))).done());
    EXPECT_EQ(QDir(m_outside.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList({"outside-template.png"}));
}

} // namespace
