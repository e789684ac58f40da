#include "embeddedtext.h"

#include "bytereader.h"

#include <algorithm>
#include <libdeflate.h>

namespace imaging {

namespace {

const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);
// Signature, then IHDR: length, type, 13 bytes of header and the checksum.
constexpr qsizetype PngHeaderEnd = 8 + 4 + 4 + 13 + 4;
constexpr quint32 PngLargestChunk = 0x7fffffff;
constexpr char GifTrailer = 0x3b;
constexpr char GifExtension = 0x21;
constexpr char GifImage = 0x2c;
constexpr quint32 GifApplicationLabel = 0xff;
constexpr qsizetype GifIdentifierSize = 11;
constexpr qsizetype TagAllowance = 1024;

void appendBe32(QByteArray &bytes, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xff));
}

bool isPngKeyword(const QByteArray &keyword)
{
    if (keyword.isEmpty() || keyword.size() > 79 || keyword.startsWith(' ')
        || keyword.endsWith(' '))
        return false;
    for (const char c : keyword) {
        const auto byte = quint8(c);
        if (byte < 32 || (byte > 126 && byte < 161))
            return false;
    }
    return true;
}

bool isGif(const QByteArray &bytes)
{
    return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
}

// The size of a colour table that the flags byte declares, 0 for none.
qsizetype colourTableSize(quint32 flags)
{
    return (flags & 0x80) ? qsizetype(3) << ((flags & 7) + 1) : 0;
}

// Steps over data sub-blocks up to and past their terminator; false when the file ends first.
bool skipSubBlocks(const ByteReader &reader, qsizetype &at)
{
    for (;;) {
        if (!reader.has(at, 1))
            return false;
        const qsizetype size = reader.u8(at);
        ++at;
        if (size == 0)
            return true;
        if (!reader.has(at, size))
            return false;
        at += size;
    }
}

// The iTXt chunk's text after its keyword and NUL: flags, language tag and translated keyword,
// then the text itself.
EmbeddedText itxtText(const QByteArray &afterKeyword, qsizetype maxBytes)
{
    // Compressed text would need an inflate bounded on its own; this program never writes it.
    if (afterKeyword.size() < 2 || afterKeyword[0] != 0 || afterKeyword[1] != 0)
        return {EmbeddedTextStatus::Damaged, {}};
    const qsizetype languageEnd = afterKeyword.indexOf('\0', 2);
    const qsizetype translatedEnd
        = languageEnd < 0 ? -1 : afterKeyword.indexOf('\0', languageEnd + 1);
    if (translatedEnd < 0)
        return {EmbeddedTextStatus::Damaged, {}};
    QByteArray text = afterKeyword.sliced(translatedEnd + 1);
    if (text.size() > maxBytes)
        return {EmbeddedTextStatus::TooLarge, {}};
    return {EmbeddedTextStatus::Found, std::move(text)};
}

} // namespace

quint32 pngChunkCrc(const char *typeAndData, qsizetype size)
{
    // libdeflate's CRC runs on the processor's carry-less multiply: a 4 MB chunk in a fraction
    // of a millisecond.
    return quint32(libdeflate_crc32(0, typeAndData, size_t(size)));
}

QByteArray withPngText(const QByteArray &png, const QByteArray &keyword, const QByteArray &utf8)
{
    const ByteReader reader(png);
    if (!png.startsWith(PngSignature) || !reader.has(0, PngHeaderEnd) || reader.be32(8) != 13
        || png.sliced(12, 4) != "IHDR" || !isPngKeyword(keyword))
        return {};
    QByteArray chunk("iTXt");
    chunk += keyword;
    // No compression, no language tag, no translated keyword.
    chunk.append(5, '\0');
    chunk += utf8;
    if (quint64(chunk.size()) - 4 > PngLargestChunk)
        return {};
    QByteArray result = png.first(PngHeaderEnd);
    appendBe32(result, quint32(chunk.size() - 4));
    result += chunk;
    appendBe32(result, pngChunkCrc(chunk.constData(), chunk.size()));
    result += png.sliced(PngHeaderEnd);
    return result;
}

QByteArray withGifApplicationData(
    const QByteArray &gif, const QByteArray &identifier, const QByteArray &data)
{
    if (!isGif(gif) || gif.size() < 14 || !gif.endsWith(GifTrailer)
        || identifier.size() != GifIdentifierSize)
        return {};
    QByteArray result = gif.first(gif.size() - 1);
    result.append(GifExtension);
    result.append(char(GifApplicationLabel));
    result.append(char(GifIdentifierSize));
    result += identifier;
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const qsizetype size = std::min<qsizetype>(255, data.size() - at);
        result.append(char(size));
        result += data.sliced(at, size);
    }
    result.append('\0');
    result.append(GifTrailer);
    return result;
}

EmbeddedText pngText(const QByteArray &png, const QByteArray &keyword, qsizetype maxBytes)
{
    if (!png.startsWith(PngSignature))
        return {EmbeddedTextStatus::NotPngOrGif, {}};
    const ByteReader reader(png);
    // Every chunk is at least 12 bytes long, so the walk ends within the file.
    for (qsizetype at = PngSignature.size();;) {
        if (!reader.has(at, 8))
            return {EmbeddedTextStatus::BrokenFile, {}};
        const quint32 length = reader.be32(at);
        const QByteArray type = png.sliced(at + 4, 4);
        const qsizetype data = at + 8;
        const bool whole = length <= PngLargestChunk && reader.has(data, qsizetype(length) + 4);
        if (type == "IEND")
            return {whole ? EmbeddedTextStatus::Absent : EmbeddedTextStatus::BrokenFile, {}};
        if (type == "iTXt" && qsizetype(length) > keyword.size()
            && reader.has(data, keyword.size() + 1) && png.sliced(data, keyword.size()) == keyword
            && png[data + keyword.size()] == '\0') {
            if (!whole)
                return {EmbeddedTextStatus::Damaged, {}};
            // Room for the flags and short language tags beside the text, whose own size is
            // measured once they are read.
            if (qsizetype(length) > maxBytes + keyword.size() + TagAllowance)
                return {EmbeddedTextStatus::TooLarge, {}};
            if (pngChunkCrc(png.constData() + at + 4, qsizetype(length) + 4)
                != reader.be32(data + qsizetype(length)))
                return {EmbeddedTextStatus::Damaged, {}};
            return itxtText(
                png.sliced(data + keyword.size() + 1, qsizetype(length) - keyword.size() - 1),
                maxBytes);
        }
        if (!whole)
            return {EmbeddedTextStatus::BrokenFile, {}};
        at = data + qsizetype(length) + 4;
    }
}

EmbeddedText gifApplicationData(
    const QByteArray &gif, const QByteArray &identifier, qsizetype maxBytes)
{
    if (!isGif(gif))
        return {EmbeddedTextStatus::NotPngOrGif, {}};
    const ByteReader reader(gif);
    qsizetype at = 13 + colourTableSize(reader.u8(10));
    // Each step moves on by at least one byte, so the walk ends within the file.
    for (;;) {
        if (!reader.has(at, 1))
            return {EmbeddedTextStatus::BrokenFile, {}};
        const char block = gif[at];
        if (block == GifTrailer)
            return {EmbeddedTextStatus::Absent, {}};
        if (block == GifImage) {
            if (!reader.has(at, 10))
                return {EmbeddedTextStatus::BrokenFile, {}};
            // Descriptor, local colour table, then the LZW code size before the data.
            at += 10 + colourTableSize(reader.u8(at + 9)) + 1;
        } else if (block == GifExtension) {
            const quint32 label = reader.u8(at + 1);
            at += 2;
            if (label == GifApplicationLabel && reader.u8(at) == GifIdentifierSize
                && reader.has(at, 1 + GifIdentifierSize)
                && gif.sliced(at + 1, GifIdentifierSize) == identifier) {
                at += 1 + GifIdentifierSize;
                QByteArray data;
                for (;;) {
                    if (!reader.has(at, 1))
                        return {EmbeddedTextStatus::Damaged, {}};
                    const qsizetype size = reader.u8(at);
                    ++at;
                    if (size == 0)
                        return {EmbeddedTextStatus::Found, std::move(data)};
                    if (!reader.has(at, size))
                        return {EmbeddedTextStatus::Damaged, {}};
                    if (data.size() + size > maxBytes)
                        return {EmbeddedTextStatus::TooLarge, {}};
                    data += gif.sliced(at, size);
                    at += size;
                }
            }
        } else {
            return {EmbeddedTextStatus::BrokenFile, {}};
        }
        if (!skipSubBlocks(reader, at))
            return {EmbeddedTextStatus::BrokenFile, {}};
    }
}

} // namespace imaging
