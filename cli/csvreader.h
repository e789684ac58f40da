#pragma once

#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <optional>
#include <vector>

class QIODevice;

namespace cli {

// How a member list's bytes are read as text. Auto: a byte order mark decides (UTF-8, UTF-16),
// else UTF-8 when the first block is valid UTF-8 (or has a few broken characters among many
// whole ones), else GB18030 (which covers GBK), what spreadsheets on Chinese desktops save.
// Bytes that are no text in the list's encoding fail their row.
enum class TextEncoding { Auto, Utf8, Utf16LittleEndian, Utf16BigEndian, Gb18030 };

// The encoding named on the command line (utf-8, gbk, gb18030, utf-16le, utf-16be, auto), case
// and dashes aside; nothing for a name it does not know.
std::optional<TextEncoding> encodingNamed(const QString &name);

// A list is hostile input: no field, record or record count may grow without bound in memory.
struct CsvLimits
{
    qsizetype maxFieldChars = 4096;
    qsizetype maxRecordChars = 64 * 1024;
    qsizetype maxFields = 64;
};

enum class CsvProblem { None, TooLong, QuoteNotClosed, Undecodable, UnfitCharacter };

struct CsvRecord
{
    QStringList fields;
    // Counted from 1, as a spreadsheet numbers its rows: a record with line breaks in a quoted
    // field is still one row.
    qint64 row = 0;
    // The record broke a limit: its fields were cut, and it is to be refused, not used.
    bool tooLong = false;
    // Why the row cannot be used (climessages.h tells it): too long, a quote never closed, bytes
    // that are no text in the list's encoding, or a character the rule for text read from files
    // refuses (sys::firstFault). None for a good row.
    CsvProblem problem = CsvProblem::None;
    // For the last two: the column at fault (from 1), the list's encoding and the character.
    qsizetype faultColumn = 0;
    TextEncoding encoding = TextEncoding::Auto;
    char32_t faultCharacter = 0;
    // No field has anything but blanks, and nothing is wrong with it.
    bool isBlank() const;
};

// Reads records of comma- or tab-separated values (RFC 4180: quoted fields with doubled quotes
// and line breaks inside; CRLF, LF or CR between records) from a device, one at a time, so a
// list of any length is read in constant memory. Lenient where spreadsheets are: a quote inside
// an unquoted field is kept as it is.
//
// A row that cannot be read fails alone, with its problem, and the reader goes on with the
// next: a quote that is never closed would otherwise swallow every row after it. A quoted field
// that runs over a line break is taken only when its record ends and has as many fields as the
// first row (the header); when it does not, or the quote is still open at the end of the list
// or past the longest record, the row where the quote opened fails and reading starts again on
// the line after it. So does a quote that closes such a field with more text right after it.
class CsvReader
{
public:
    // A null delimiter: a tab when the first line has tabs, at least as many as commas, else a
    // comma.
    CsvReader(QIODevice *device, QChar delimiter, TextEncoding encoding, CsvLimits limits = {});

    // The next record; nothing at the end of the list or after a read error.
    std::optional<CsvRecord> next();

    // The encoding in use, once the first record is read (Auto decided).
    TextEncoding encoding() const { return m_encoding; }
    QChar delimiter() const { return m_delimiter; }
    bool failed() const { return m_failed; }
    // About how much of the device the records read so far took, 0 .. 1.
    double progress() const;

private:
    bool fill();
    void start();
    // Marks the record with the first fault of its fields, if any.
    void checkFields(CsvRecord &record) const;

    QIODevice *m_device;
    QChar m_delimiter;
    TextEncoding m_encoding;
    CsvLimits m_limits;
    QStringDecoder m_decoder;
    QString m_buffer;
    qsizetype m_at = 0;
    // Where reading starts again when the record being read turns out broken: right after the
    // first line break inside its quotes; -1 when there is none. The buffer keeps what follows.
    qsizetype m_resumeAt = -1;
    bool m_resumeSkipsLineFeed = false;
    // The first good record's field count.
    qsizetype m_expectedFields = 0;
    // The bytes the text before the buffer came from, and those the buffer holds, for progress.
    double m_bytesBefore = 0;
    double m_bufferBytes = 0;
    qint64 m_row = 0;
    bool m_started = false;
    bool m_atEnd = false;
    bool m_failed = false;
    bool m_skipLineFeed = false;
};

// Every record of the bytes: for tests and small lists.
std::vector<CsvRecord> readCsv(const QByteArray &bytes, QChar delimiter = {},
    TextEncoding encoding = TextEncoding::Auto, CsvLimits limits = {});

} // namespace cli
