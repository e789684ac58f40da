// SVG avatars are drawn from their own document only: hostile documents lose every reference
// to the outside (or are refused) and render at once without reading the files they name, while
// shapes, gradients, text and local uses keep drawing.

#include "svgdecoder.h"
#include "svgsanitizer.h"

#include <QDir>
#include <QImage>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

// A red square under whatever the case adds: a picture from outside would show as green.
QByteArray document(const QString &body, const QString &lead = {})
{
    // Builds a 48 by 48 document whose first shape is a red rectangle over the whole canvas, with
    // the case's markup after it, and returns UTF-8. The lead goes before the root element, so an
    // XML declaration or DOCTYPE can be placed there; a declared encoding only matches the bytes
    // once encoded() re-encodes them.
    return (lead
        + QStringLiteral(
            R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="48" height="48" viewBox="0 0 48 48"><rect width="48" height="48" fill="#ff0000"/>%1</svg>)")
              .arg(body))
        .toUtf8();
}

// Decodes the UTF-8 input and writes it again in the given encoding, with a byte-order mark only
// when asked. For example, "<s" in UTF-16LE becomes 3C 00 73 00, and with the mark it gains FF FE
// in front.
QByteArray encoded(const QByteArray &utf8, QStringConverter::Encoding encoding, bool byteOrderMark)
{
    QStringEncoder encoder(encoding,
        byteOrderMark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder(QString::fromUtf8(utf8));
}

// One hostile document. The cases marked refused must give no cleaned text and a null image; the
// others must come out cleaned and draw as the plain red square.
struct HostileCase
{
    // Shown by SCOPED_TRACE so that a failure names its case.
    const char *name;
    // Passed to the sanitizer and the renderer, and also written to self.svg, so a case that names
    // its own file points at a real file with this content.
    QByteArray document;
    // Refused as a whole rather than cleaned.
    bool refused;
};

// The files a hostile document points at: the document itself, a green picture and a FIFO that
// nobody writes to, so that opening it would block.
class Outside
{
public:
    // m_dir is constructed before this body runs, so picture() and fifo() already name paths
    // inside a live temporary folder.
    Outside()
    {
        // Eight pixels of pure green are enough: any of it drawn at the test point would show as
        // not red.
        QImage green(8, 8, QImage::Format_RGB32);
        green.fill(Qt::green);
        // The ".png" suffix makes QImage::save pick the PNG writer.
        green.save(picture());
        ::mkfifo(QFile::encodeName(fifo()).constData(), 0600);
    }

    QString path() const { return m_dir.path(); }
    QString self() const { return m_dir.filePath(QStringLiteral("self.svg")); }
    QString picture() const { return m_dir.filePath(QStringLiteral("green.png")); }
    QString fifo() const { return m_dir.filePath(QStringLiteral("fifo")); }

private:
    // Removed with everything in it when the Outside object is destroyed, FIFO included.
    QTemporaryDir m_dir;
};

// Paths come from the given Outside, so each case that reaches for a file names a file that
// exists.
std::vector<HostileCase> hostileCases(const Outside &outside)
{
    // The quoted x value holds '>' so that a sanitizer scanning for the end of the tag by that
    // character would stop too early. The image covers the whole canvas, so if it were drawn the
    // test pixel would turn green.
    const QString image
        = QStringLiteral(R"(<image x="a>b" width="48" height="48" xlink:href="%1"/>)");
    // The same kind of reference written another way: a plain href with a file address and a
    // separate closing tag.
    const QString xlinkImage
        = QStringLiteral(R"(<image width="48" height="48" href="file://%1"></image>)");
    // Each entity holds ten of the one before, so g stands for 10^6 copies of "lol", three million
    // characters, from a DOCTYPE of a few hundred bytes.
    const QByteArray laughs = QByteArray(R"(<?xml version="1.0"?>
<!DOCTYPE svg [
<!ENTITY a "lol">
<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
<!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">
<!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">
<!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;">
<!ENTITY g "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;">
]>)") + document(QStringLiteral("<text>&g;</text>"));
    // Each pass wraps the previous text in a new group, so after 200 passes the groups are nested
    // 200 deep around nothing; the case expects that depth to be refused.
    QString deep;
    for (int i = 0; i < 200; ++i)
        deep = QStringLiteral("<g>%1</g>").arg(deep);
    // Each group shows the one before ten times: ten to the twelfth rectangles from a few dozen.
    QString uses = QStringLiteral(R"(<defs><rect id="l0" width="1" height="1"/>)");
    // The groups sit inside defs, so none draws by itself; only the single use after defs sets off
    // the whole expansion.
    for (int level = 1; level <= 12; ++level) {
        uses += QStringLiteral(R"(<g id="l%1">)").arg(level);
        for (int i = 0; i < 10; ++i)
            uses += QStringLiteral(R"(<use xlink:href="#l%1"/>)").arg(level - 1);
        uses += QStringLiteral("</g>");
    }
    // The one use outside defs, which would draw level 12 and with it every level below.
    uses += QStringLiteral(R"(</defs><use xlink:href="#l12"/>)");

    // A lone surrogate, which UTF-8 cannot hold.
    QByteArray surrogate
        = encoded(document(QStringLiteral("<text>X</text>")), QStringConverter::Utf16LE, true);
    // In UTF-16LE "X" is the bytes 58 00; swapping them for 34 DD gives the code unit 0xDD34, a
    // low surrogate with no high one before it.
    surrogate.replace(QByteArray("X\0", 2), QByteArray("\x34\xDD", 2));

    // The cases run from outside references written in many forms and encodings, through entities
    // and link elements, to documents that are not SVG or not well-formed; only the entity, depth,
    // expansion, encoding and shape cases are expected to be refused.
    return {
        {"an image whose attribute holds '>' and names the document itself",
            document(image.arg(outside.self())), false},
        {"an image of the document by file address", document(xlinkImage.arg(outside.self())),
            false},
        {"an image of a picture beside it", document(image.arg(outside.picture())), false},
        {"an image by a relative path", document(image.arg(QStringLiteral("green.png"))), false},
        {"an image of a FIFO", document(image.arg(outside.fifo())), false},
        {"an image of a device and of a system file",
            document(image.arg(QStringLiteral("/dev/zero")) + image.arg("/etc/passwd")), false},
        {"an image with a prefix of its own",
            document(QStringLiteral(R"(<s:image xmlns:s="http://www.w3.org/2000/svg" width="48" )"
                                    R"(height="48" xlink:href="%1"/>)")
                         .arg(outside.picture())),
            false},
        {"UTF-16LE with an image",
            encoded(document(image.arg(outside.picture())), QStringConverter::Utf16LE, true),
            false},
        {"UTF-16BE with an image",
            encoded(document(image.arg(outside.picture())), QStringConverter::Utf16BE, true),
            false},
        {"UTF-16 declared without a byte-order mark",
            encoded(document(image.arg(outside.picture()),
                        QStringLiteral(R"(<?xml version="1.0" encoding="UTF-16"?>)")),
                QStringConverter::Utf16LE, false),
            false},
        {"an encoding the reader cannot decode",
            document(image.arg(outside.picture()),
                QStringLiteral(R"(<?xml version="1.0" encoding="x-made-up"?>)")),
            true},
        {"a use of another file",
            document(QStringLiteral(R"(<use href="other.svg#x"/><use xlink:href="%1#x"/>)")
                         .arg(outside.self())),
            false},
        {"a foreign object, a script and a link",
            document(QStringLiteral(
                R"(<foreignObject><img xmlns="http://www.w3.org/1999/xhtml" src="%1"/></foreignObject>)"
                R"(<script>alert(1)</script><a xlink:href="http://example.org/"><circle r="1"/></a>)")
                         .arg(outside.picture())),
            false},
        {"a style sheet that imports another",
            document(QStringLiteral(R"(<style>@import url(x.css); rect { fill: red }</style>)")),
            false},
        {"a style sheet with an escaped address",
            document(QStringLiteral(R"svg(<style>rect { fill: u\72l(http://x/) }</style>)svg")),
            false},
        {"paints from elsewhere",
            document(QStringLiteral(
                R"svg(<rect width="9" height="9" fill="url(http://example.org/p.svg#g)" )svg"
                R"svg(style="stroke: url( 'file:///etc/passwd#x' ); fill: #ff0000"/>)svg")),
            false},
        {"a style sheet processing instruction",
            document({}, QStringLiteral(R"(<?xml-stylesheet href="x.css" type="text/css"?>)")),
            false},
        {"an internal entity",
            document(QStringLiteral("<text>&e;</text>"),
                QStringLiteral(R"(<!DOCTYPE svg [<!ENTITY e "lol">]>)")),
            true},
        {"a billion laughs", laughs, true},
        {"an external entity",
            document(QStringLiteral("<text>&x;</text>"),
                QStringLiteral(R"(<!DOCTYPE svg [<!ENTITY x SYSTEM "/etc/passwd">]>)")),
            true},
        {"an undeclared entity", document(QStringLiteral("<text>&x;</text>")), true},
        {"a base address",
            document(QStringLiteral(R"(<g xml:base="file:///etc/"><rect )"
                                    R"(width="1" height="1"/></g>)")),
            false},
        {"deep nesting", document(deep), true},
        {"uses that multiply", document(uses), true},
        {"a use of itself and of its ancestor",
            document(QStringLiteral(
                R"(<g id="a"><use id="b" xlink:href="#b"/><use xlink:href="#a"/></g>)")),
            false},
        {"gradients that take their stops from each other",
            document(QStringLiteral(R"svg(<linearGradient id="p" xlink:href="#q"/>)svg"
                                    R"svg(<linearGradient id="q" xlink:href="#p"/>)svg"
                                    R"svg(<rect width="9" height="9" fill="url(#q)"/>)svg")),
            false},
        {"no SVG root", QByteArray(R"(<html><svg xmlns="http://www.w3.org/2000/svg"/></html>)"),
            true},
        {"not well-formed", document(QStringLiteral("<g>")), true},
        {"a lone surrogate in UTF-16", surrogate, true},
    };
}

// Every reference left in a cleaned document points inside it.
void expectOnlyInsideReferences(const QByteArray &clean, const QString &outsidePath)
{
    // Each string is something a hostile case carried in; "lol" catches expanded entity text and
    // "@" catches a style sheet import.
    for (const char *gone :
        {"image", "foreignObject", "script", "ENTITY", "@", "stylesheet", "xml:base", "example.org",
            "//x/", "file:", "passwd", "/dev/", "other.svg", "x.css", "lol"})
        EXPECT_FALSE(clean.contains(gone)) << gone;
    // The temporary folder's path, found anywhere in the output, would mean a reference to one of
    // the planted files survived.
    EXPECT_FALSE(clean.contains(outsidePath.toUtf8()));
    // Every href= and every url( that remains must be followed by '#' or by a quote and '#', that
    // is a fragment of this document. For example xlink:href="#l0" leaves "\"#" and url(#q) leaves
    // "#q"; a single-quoted url('#q') would not pass.
    for (const QByteArray &reference : {QByteArray("href="), QByteArray("url(")}) {
        // Searching again from one past the last hit finds every occurrence, overlapping or not.
        for (qsizetype at = clean.indexOf(reference); at >= 0;
             at = clean.indexOf(reference, at + 1)) {
            const QByteArray after = clean.mid(at + reference.size(), 2);
            EXPECT_TRUE(after.startsWith('#') || after == "\"#") << clean.constData();
        }
    }
    // The cleaned document is itself well-formed SVG that a second pass keeps as it is.
    EXPECT_EQ(imaging::sanitizeSvg(clean), clean);
}

// Runs every hostile case through both the sanitizer and the renderer, checking that each gives
// the expected outcome.
TEST(SvgSanitizer, HostileDocumentsLoseEveryReferenceOutside)
{
    const Outside outside;
    // Relative paths would be taken from the working folder.
    const QString workingFolder = QDir::currentPath();
    // The relative-path case names "green.png", which only exists in this folder; the earlier
    // working folder is restored when the loop ends.
    QDir::setCurrent(outside.path());
    for (const HostileCase &hostile : hostileCases(outside)) {
        SCOPED_TRACE(hostile.name);
        // Rewritten for every case, so a document that names itself points at its own current
        // bytes.
        QFile self(outside.self());
        ASSERT_TRUE(self.open(QIODevice::WriteOnly));
        self.write(hostile.document);
        self.close();

        const std::optional<QByteArray> clean = imaging::sanitizeSvg(hostile.document);
        EXPECT_EQ(clean.has_value(), !hostile.refused);
        if (clean)
            expectOnlyInsideReferences(*clean, outside.path());

        // Starts as None, so a refusal has to set Damaged for the check below to pass.
        imaging::DecodeProblem problem = imaging::DecodeProblem::None;
        const QImage drawn = imaging::renderSvg(hostile.document, QSize(48, 48), problem);
        if (hostile.refused) {
            EXPECT_TRUE(drawn.isNull());
            EXPECT_EQ(problem, imaging::DecodeProblem::Damaged);
        } else {
            ASSERT_EQ(drawn.size(), QSize(48, 48));
            EXPECT_EQ(problem, imaging::DecodeProblem::None);
            // The point lies inside the red base rectangle and outside the small shapes some cases
            // add, so only a picture drawn from outside could change it.
            EXPECT_EQ(drawn.pixel(30, 30), qRgb(255, 0, 0));
        }
    }
    QDir::setCurrent(workingFolder);
}

// The problem starts as Damaged, so a successful render has to set it back to None; the returned
// image is checked by the caller.
QImage rendered(const QByteArray &svg)
{
    imaging::DecodeProblem problem = imaging::DecodeProblem::Damaged;
    const QImage image = imaging::renderSvg(svg, QSize(48, 48), problem);
    EXPECT_EQ(problem, imaging::DecodeProblem::None);
    return image;
}

// Each colour channel may differ by up to 23 while alpha must match exactly, which allows for
// where a gradient is sampled. At x = 1 of a 48-wide red-to-blue gradient, blue is only about 8.
bool isNear(QRgb pixel, QRgb expected)
{
    return std::abs(qRed(pixel) - qRed(expected)) < 24
        && std::abs(qGreen(pixel) - qGreen(expected)) < 24
        && std::abs(qBlue(pixel) - qBlue(expected)) < 24 && qAlpha(pixel) == qAlpha(expected);
}

TEST(SvgSanitizer, GradientsStylesAndLocalUsesKeepDrawing)
{
    // A legitimate document with an external DTD declaration, a comment, an escaped title, a CDATA
    // style sheet, one gradient that borrows another's stops, and a link around a local use. It
    // has to pass, unlike the cases with an internal DTD subset.
    const QByteArray svg = QByteArray(R"svg(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">
<!-- drawn by hand -->
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="48" height="48">
  <title>A &amp; B</title>
  <style type="text/css"><![CDATA[ .blue { fill: #0000ff } ]]></style>
  <defs>
    <linearGradient id="across" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#ff0000"/><stop offset="1" style="stop-color:#0000ff"/>
    </linearGradient>
    <linearGradient id="down" xlink:href="#across" x1="0" y1="0" x2="0" y2="1"/>
    <rect id="dot" width="8" height="8"/>
  </defs>
  <rect width="48" height="16" fill="url(#across)"/>
  <rect y="16" width="16" height="16" style="fill: url(#down)"/>
  <rect x="16" y="16" width="16" height="16" class="blue"/>
  <a xlink:href="https://example.org/"><use href="#dot" x="40" y="40" fill="#00ff00"/></a>
</svg>)svg");
    const std::optional<QByteArray> clean = imaging::sanitizeSvg(svg);
    ASSERT_TRUE(clean);
    // The input used a plain href for the dot, so the cleaned text is expected to write local
    // references as xlink:href.
    EXPECT_TRUE(clean->contains(R"(xlink:href="#dot")")) << clean->constData();
    // The link's address is dropped, but the use inside it still draws: the green pixel is checked
    // below.
    EXPECT_FALSE(clean->contains("example.org"));

    const QImage image = rendered(svg);
    ASSERT_EQ(image.size(), QSize(48, 48));
    // The two ends of the horizontal gradient, red at the left and blue at the right.
    EXPECT_TRUE(isNear(image.pixel(1, 8), qRgb(255, 0, 0)));
    EXPECT_TRUE(isNear(image.pixel(46, 8), qRgb(0, 0, 255)));
    // Top and bottom of the square filled by "down", which takes its stops from "across" but runs
    // vertically, so red at the top and blue at the bottom.
    EXPECT_TRUE(isNear(image.pixel(8, 16), qRgb(255, 0, 0)));
    EXPECT_TRUE(isNear(image.pixel(8, 31), qRgb(0, 0, 255)));
    // Filled by the style sheet's class rule, so an exact colour is expected.
    EXPECT_EQ(image.pixel(24, 24), qRgb(0, 0, 255));
    // The use places the 8 by 8 dot at 40,40 and gives it its green fill, so 44,44 is green.
    EXPECT_EQ(image.pixel(44, 44), qRgb(0, 255, 0));
    // No shape covers this point and nothing fills the background, so it stays fully transparent.
    EXPECT_EQ(image.pixel(44, 30), qRgba(0, 0, 0, 0));
}

TEST(SvgSanitizer, TextIsKeptAndDrawnAlike_InEveryEncoding)
{
    // Text with an escaped ampersand and a non-ASCII letter in a blue tspan, so both escaping and
    // encoding are exercised.
    const QString body = QStringLiteral(
        R"(<text x="2" y="40" font-size="40" fill="#000000">W&amp;<tspan fill="#0000ff">é</tspan></text>)");
    const QByteArray utf8 = QStringLiteral(
        R"(<?xml version="1.0" encoding="%1"?><svg xmlns="http://www.w3.org/2000/svg" width="48" height="48">%2</svg>)")
                                .arg(QStringLiteral("UTF-8"), body)
                                .toUtf8();
    const std::optional<QByteArray> clean = imaging::sanitizeSvg(utf8);
    ASSERT_TRUE(clean);
    EXPECT_TRUE(clean->contains("<text")) << clean->constData();
    // The accented letter is expected to stay a literal UTF-8 character, not a character
    // reference.
    EXPECT_TRUE(clean->contains(QStringLiteral("é</tspan>").toUtf8())) << clean->constData();

    const QImage drawn = rendered(utf8);
    ASSERT_FALSE(drawn.isNull());
    // Counts pixels with any coverage at all; more than 40 shows that glyphs were actually drawn
    // rather than an empty image.
    int inked = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            inked += qAlpha(drawn.pixel(x, y)) > 0;
    EXPECT_GT(inked, 40);

    // Each twin declares an encoding and is written in it: UTF-16 little-endian with no mark,
    // big-endian with a mark, an explicit UTF-16LE, and Latin-1, where é is the single byte E9.
    const struct
    {
        const char *declared;
        QStringConverter::Encoding encoding;
        bool byteOrderMark;
    } twins[] = {
        {"UTF-16", QStringConverter::Utf16LE, false},
        {"UTF-16", QStringConverter::Utf16BE, true},
        {"UTF-16LE", QStringConverter::Utf16LE, false},
        {"ISO-8859-1", QStringConverter::Latin1, false},
    };
    for (const auto &twin : twins) {
        SCOPED_TRACE(twin.declared);
        const QByteArray text = QStringLiteral(
            R"(<?xml version="1.0" encoding="%1"?><svg xmlns="http://www.w3.org/2000/svg" width="48" height="48">%2</svg>)")
                                    .arg(QLatin1StringView(twin.declared), body)
                                    .toUtf8();
        // The text is first built as UTF-8 with the twin's declaration, then re-encoded into the
        // declared encoding.
        const QByteArray bytes = encoded(text, twin.encoding, twin.byteOrderMark);
        // The cleaned text must equal the one from the UTF-8 source although the declarations
        // differ, so the output is UTF-8 whatever came in, and the declaration is not kept as
        // written.
        EXPECT_EQ(imaging::sanitizeSvg(bytes), clean);
        // The rendered image has to match the UTF-8 rendering pixel for pixel.
        EXPECT_EQ(rendered(bytes), drawn);
    }
}

} // namespace
