#include "svgdecoder.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <zlib.h>

namespace imaging {

namespace {

// The first element is looked for this far into the document.
constexpr qsizetype LeadBytes = 4096;
// A document without a size of its own is drawn at most this large.
constexpr int LargestSide = 2048;

bool isGzip(const QByteArray &bytes)
{
    return bytes.startsWith("\x1F\x8B");
}

// Inflates up to maxBytes; nothing when the stream is broken or longer (and then tooLarge).
std::optional<QByteArray> inflated(
    const QByteArray &bytes, qsizetype maxBytes, bool leadOnly, bool *tooLarge = nullptr)
{
    z_stream stream {};
    // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    QByteArray out;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    int status = Z_OK;
    while (status == Z_OK) {
        if (out.size() >= maxBytes + 1)
            break;
        const qsizetype at = out.size();
        const qsizetype room = std::min<qsizetype>(64 * 1024, maxBytes + 1 - at);
        out.resize(at + room);
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + at);
        stream.avail_out = uInt(room);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(at + room - qsizetype(stream.avail_out));
        if (leadOnly && out.size() >= LeadBytes)
            break;
    }
    inflateEnd(&stream);
    if (leadOnly)
        return out.left(maxBytes);
    if (out.size() > maxBytes) {
        if (tooLarge)
            *tooLarge = true;
        return std::nullopt;
    }
    if (!leadOnly && status != Z_STREAM_END)
        return std::nullopt;
    return out;
}

bool startsAsSvg(const QByteArray &text)
{
    // After a byte-order mark and white space comes markup, and the root element soon after the
    // XML declaration, a doctype or comments.
    const QByteArray lead = text.left(LeadBytes);
    qsizetype at = lead.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < lead.size() && QChar::isSpace(uchar(lead[at])))
        ++at;
    return at < lead.size() && lead[at] == '<' && lead.indexOf("<svg", at) >= 0;
}

// Pictures are the one thing the renderer would load from elsewhere: a file, or an embedded
// picture decoded outside every budget here. They are dropped, element and all.
QByteArray withoutPictures(const QByteArray &text)
{
    static const QRegularExpression picture(
        QStringLiteral(R"(<(?:[\w-]+:)?image\b(?:[^>]*/>|.*?</(?:[\w-]+:)?image\s*>))"),
        QRegularExpression::DotMatchesEverythingOption);
    QString document = QString::fromUtf8(text);
    document.remove(picture);
    return document.toUtf8();
}

} // namespace

bool isSvg(const QByteArray &bytes)
{
    if (isGzip(bytes)) {
        const std::optional<QByteArray> lead = inflated(bytes, LeadBytes, true);
        return lead && startsAsSvg(*lead);
    }
    return startsAsSvg(bytes);
}

std::optional<QByteArray> svgText(const QByteArray &bytes, qsizetype maxBytes, bool *tooLarge)
{
    if (!isGzip(bytes) && bytes.size() > maxBytes) {
        if (tooLarge)
            *tooLarge = true;
        return std::nullopt;
    }
    std::optional<QByteArray> text
        = isGzip(bytes) ? inflated(bytes, maxBytes, false, tooLarge) : bytes;
    if (!text || !startsAsSvg(*text))
        return std::nullopt;
    return text;
}

QImage renderSvg(const QByteArray &text, QSize drawnSize, DecodeProblem &problem)
{
    problem = DecodeProblem::Damaged;
    QSvgRenderer renderer(withoutPictures(text));
    if (!renderer.isValid())
        return {};
    QSize size = drawnSize;
    if (size.isEmpty()) {
        size = renderer.defaultSize();
        if (size.isEmpty())
            return {};
        if (size.width() > LargestSide || size.height() > LargestSide)
            size.scale(LargestSide, LargestSide, Qt::KeepAspectRatio);
        size = size.expandedTo(QSize(1, 1));
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        problem = DecodeProblem::TooLarge;
        return {};
    }
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Stretched to the whole picture, as every other avatar is stretched into its box.
    renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    problem = DecodeProblem::None;
    return image;
}

} // namespace imaging
