#pragma once

#include <QByteArray>

// Text that a program keeps inside its own PNG and GIF files, beside the picture: a PNG iTXt
// chunk under a keyword, a GIF application extension under an identifier. Viewers skip both.
// Reading walks the file's own block structure, so the bytes may be anything: every length is
// checked against what is there and a found text is never larger than the caller's limit.

namespace imaging {

// The CRC-32 of a PNG chunk's type and data, as its last four bytes carry it.
quint32 pngChunkCrc(const char *typeAndData, qsizetype size);

// Where the text was looked for and what was found.
enum class EmbeddedTextStatus {
    Found,
    // The file has no block of that name.
    Absent,
    // The block is there but broken: cut short, a wrong checksum, a compressed or malformed
    // text.
    Damaged,
    // The file's own structure breaks before any such block is found.
    BrokenFile,
    // The block holds more than the caller's limit.
    TooLarge,
    // Neither a PNG nor a GIF.
    NotPngOrGif,
};

struct EmbeddedText
{
    EmbeddedTextStatus status = EmbeddedTextStatus::Absent;
    QByteArray text;
};

// The PNG with an uncompressed iTXt chunk (keyword, then UTF-8 text) right after its IHDR;
// empty when png is not a PNG that starts with IHDR, or the keyword is not 1-79 printable
// Latin-1 characters.
QByteArray withPngText(const QByteArray &png, const QByteArray &keyword, const QByteArray &utf8);

// The GIF with an application extension (identifier: 8 bytes of name and 3 of authentication
// code) holding data, just before its trailer; empty when gif does not end in a trailer or the
// identifier is not 11 bytes.
QByteArray withGifApplicationData(
    const QByteArray &gif, const QByteArray &identifier, const QByteArray &data);

// The text of the first iTXt chunk under the keyword, checksum verified.
EmbeddedText pngText(const QByteArray &png, const QByteArray &keyword, qsizetype maxBytes);

// The data of the first application extension with the identifier.
EmbeddedText gifApplicationData(
    const QByteArray &gif, const QByteArray &identifier, qsizetype maxBytes);

} // namespace imaging
