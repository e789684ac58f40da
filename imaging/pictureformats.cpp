#include "pictureformats.h"

#include "bytereader.h"

#include <QChar>
#include <QString>
#include <QStringDecoder>
#include <algorithm>
#include <zlib.h>

namespace imaging {

namespace {

// The first element of an SVG document is looked for this far into it.
constexpr qsizetype SvgLeadBytes = 4096;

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
        if (leadOnly && out.size() >= SvgLeadBytes)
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

// The lead of the document as UTF-8: a UTF-16 document (with its byte-order mark, or
// without, known by the zero bytes around its first '<') is read as what it is.
QByteArray leadAsUtf8(const QByteArray &text)
{
    const QByteArray lead = text.left(SvgLeadBytes);
    std::optional<QStringDecoder::Encoding> utf16;
    if (lead.startsWith("\xFF\xFE") || lead.startsWith(QByteArray("<\0", 2)))
        utf16 = QStringDecoder::Utf16LE;
    else if (lead.startsWith("\xFE\xFF") || lead.startsWith(QByteArray("\0<", 2)))
        utf16 = QStringDecoder::Utf16BE;
    if (!utf16)
        return lead;
    QStringDecoder decoder(*utf16);
    return QString(decoder.decode(lead)).toUtf8();
}

bool startsAsSvg(const QByteArray &text)
{
    // After a byte-order mark and white space comes markup, and the root element soon after the
    // XML declaration, a doctype or comments.
    const QByteArray lead = leadAsUtf8(text);
    qsizetype at = lead.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < lead.size() && QChar::isSpace(uchar(lead[at])))
        ++at;
    return at < lead.size() && lead[at] == '<' && lead.indexOf("<svg", at) >= 0;
}

} // namespace

bool isWebp(const QByteArray &bytes)
{
    return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
}

bool isHeif(const QByteArray &bytes)
{
    // An ISO media file opens with its "ftyp" box; the major brand names the kind.
    const ByteReader header(bytes);
    if (!header.has(0, 12) || bytes.mid(4, 4) != "ftyp")
        return false;
    static const QByteArray Brands[]
        = {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "avif", "avis"};
    const QByteArray major = bytes.mid(8, 4);
    return std::find(std::begin(Brands), std::end(Brands), major) != std::end(Brands);
}

bool isTiff(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4))
        || bytes.startsWith(QByteArray("II+\0", 4)) || bytes.startsWith(QByteArray("MM\0+", 4));
}

bool isSvg(const QByteArray &bytes)
{
    if (isGzip(bytes)) {
        const std::optional<QByteArray> lead = inflated(bytes, SvgLeadBytes, true);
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

} // namespace imaging
