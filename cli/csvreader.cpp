#include "csvreader.h"

#include "untrustedtext.h"

#include <QBuffer>
#include <QIODevice>

namespace cli {

namespace {

constexpr qint64 BlockBytes = 64 * 1024;

struct Utf8Count
{
    // Characters of more than one byte that are whole, and sequences that are broken.
    qsizetype valid = 0;
    qsizetype broken = 0;
};

// How the bytes read as UTF-8; a sequence cut off at the very end of the block is not counted.
Utf8Count countUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    Utf8Count count;
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = p[i++];
        int more = 0;
        if (lead < 0x80)
            continue;
        if (lead >= 0xC2 && lead <= 0xDF)
            more = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
            more = 2;
        else if (lead >= 0xF0 && lead <= 0xF4)
            more = 3;
        else {
            ++count.broken;
            continue;
        }
        int k = 0;
        while (k < more && i < size && (p[i] & 0xC0) == 0x80) {
            ++k;
            ++i;
        }
        if (k == more)
            ++count.valid;
        else if (i < size)
            ++count.broken;
    }
    return count;
}

QStringDecoder decoderFor(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LittleEndian:
        return QStringDecoder(QStringConverter::Utf16LE);
    case TextEncoding::Utf16BigEndian:
        return QStringDecoder(QStringConverter::Utf16BE);
    case TextEncoding::Gb18030:
        return QStringDecoder("GB18030");
    case TextEncoding::Auto:
    case TextEncoding::Utf8:
        break;
    }
    return QStringDecoder(QStringConverter::Utf8);
}

} // namespace

std::optional<TextEncoding> encodingNamed(const QString &name)
{
    const QString key = name.toLower().remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    if (key == QLatin1String("auto"))
        return TextEncoding::Auto;
    if (key == QLatin1String("utf8"))
        return TextEncoding::Utf8;
    if (key == QLatin1String("gbk") || key == QLatin1String("gb18030")
        || key == QLatin1String("gb2312") || key == QLatin1String("cp936"))
        return TextEncoding::Gb18030;
    if (key == QLatin1String("utf16le") || key == QLatin1String("utf16"))
        return TextEncoding::Utf16LittleEndian;
    if (key == QLatin1String("utf16be"))
        return TextEncoding::Utf16BigEndian;
    return std::nullopt;
}

bool CsvRecord::isBlank() const
{
    if (problem != CsvProblem::None)
        return false;
    for (const QString &field : fields) {
        if (!field.trimmed().isEmpty())
            return false;
    }
    return true;
}

CsvReader::CsvReader(QIODevice *device, QChar delimiter, TextEncoding encoding, CsvLimits limits)
    : m_device(device)
    , m_delimiter(delimiter)
    , m_encoding(encoding)
    , m_limits(limits)
{ }

// Decides the encoding from the first block and skips a byte order mark.
void CsvReader::start()
{
    m_started = true;
    const QByteArray head = m_device->peek(BlockBytes);
    qint64 mark = 0;
    if (head.startsWith("\xEF\xBB\xBF")) {
        mark = 3;
        if (m_encoding == TextEncoding::Auto)
            m_encoding = TextEncoding::Utf8;
    } else if (head.startsWith("\xFF\xFE") && m_encoding == TextEncoding::Auto) {
        mark = 2;
        m_encoding = TextEncoding::Utf16LittleEndian;
    } else if (head.startsWith("\xFE\xFF") && m_encoding == TextEncoding::Auto) {
        mark = 2;
        m_encoding = TextEncoding::Utf16BigEndian;
    }
    // A list in UTF-8 with a few broken bytes is still read as UTF-8, so that those rows fail
    // rather than every row turning into other characters.
    // (GBK's pairs make whole UTF-8 characters now and then, but far more broken ones.)
    if (m_encoding == TextEncoding::Auto) {
        const Utf8Count count = countUtf8(head);
        m_encoding = count.broken == 0 || count.valid > 2 * count.broken ? TextEncoding::Utf8
                                                                         : TextEncoding::Gb18030;
    }
    if (mark > 0)
        m_device->skip(mark);
    m_decoder = decoderFor(m_encoding);
    fill();
    if (m_delimiter.isNull()) {
        qsizetype end = m_buffer.indexOf(QLatin1Char('\n'));
        const QStringView firstLine = QStringView(m_buffer).left(end < 0 ? m_buffer.size() : end);
        const qsizetype tabs = firstLine.count(QLatin1Char('\t'));
        m_delimiter = tabs > 0 && tabs >= firstLine.count(QLatin1Char(',')) ? QLatin1Char('\t')
                                                                            : QLatin1Char(',');
    }
}

bool CsvReader::fill()
{
    if (m_atEnd)
        return false;
    // What is read is dropped, except what a broken record would be read again from.
    const qsizetype drop = m_resumeAt >= 0 ? qMin(m_at, m_resumeAt) : m_at;
    if (!m_buffer.isEmpty()) {
        const double used = m_bufferBytes * double(drop) / double(m_buffer.size());
        m_bytesBefore += used;
        m_bufferBytes -= used;
    }
    m_buffer.remove(0, drop);
    m_at -= drop;
    if (m_resumeAt >= 0)
        m_resumeAt -= drop;
    const QByteArray block = m_device->read(BlockBytes);
    m_bufferBytes += double(block.size());
    if (block.isEmpty()) {
        m_atEnd = true;
        if (!m_device->atEnd())
            m_failed = true;
        // A character cut off by the end of the list is still in the decoder: a line feed after
        // it brings it out as a broken one. The line feed itself is not the list's.
        if (m_encoding == TextEncoding::Utf8 || m_encoding == TextEncoding::Gb18030) {
            QString rest = m_decoder(QByteArrayView("\n"));
            if (rest.endsWith(QLatin1Char('\n')))
                rest.chop(1);
            if (!rest.isEmpty()) {
                m_buffer += rest;
                return true;
            }
        }
        return false;
    }
    m_buffer += m_decoder(block);
    return true;
}

double CsvReader::progress() const
{
    const double size = double(m_device->size());
    if (size <= 0)
        return 0;
    const double inBuffer
        = m_buffer.isEmpty() ? 0 : m_bufferBytes * double(m_at) / double(m_buffer.size());
    return qBound(0.0, (m_bytesBefore + inBuffer) / size, 1.0);
}

void CsvReader::checkFields(CsvRecord &record) const
{
    for (qsizetype i = 0; i < record.fields.size(); ++i) {
        const QString &field = record.fields[i];
        if (field.contains(QChar::ReplacementCharacter)) {
            record.problem = CsvProblem::Undecodable;
            record.faultColumn = i + 1;
            record.encoding = m_encoding;
            return;
        }
        if (const std::optional<sys::TextFault> fault = sys::firstFault(field, true)) {
            record.problem = CsvProblem::UnfitCharacter;
            record.faultColumn = i + 1;
            record.faultCharacter = fault->character;
            return;
        }
    }
}

std::optional<CsvRecord> CsvReader::next()
{
    if (!m_started)
        start();
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };
    State state = State::FieldStart;
    CsvRecord record;
    QString field;
    qsizetype recordChars = 0;
    bool any = false;
    m_resumeAt = -1;

    const auto endField = [&] {
        if (record.fields.size() < m_limits.maxFields)
            record.fields << field;
        else
            record.tooLong = true;
        field.clear();
    };
    const auto append = [&](QChar c) {
        if (field.size() < m_limits.maxFieldChars && recordChars < m_limits.maxRecordChars)
            field += c;
        else
            record.tooLong = true;
        ++recordChars;
    };
    // The record as it ends: checked, numbered, and counted on for the next ones.
    const auto finish = [&](bool quoteOpen) {
        const bool spanned = m_resumeAt >= 0;
        if (quoteOpen
            || (spanned && m_expectedFields > 0 && record.fields.size() != m_expectedFields)) {
            // The quote that opened on the record's first line never closed where a record
            // could end: that row fails, and the next line is read as the start of a record.
            if (spanned) {
                m_at = m_resumeAt;
                m_skipLineFeed = m_resumeSkipsLineFeed;
            }
            record.fields.clear();
            record.tooLong = false;
            record.problem = CsvProblem::QuoteNotClosed;
        } else if (record.tooLong) {
            record.problem = CsvProblem::TooLong;
        } else {
            checkFields(record);
            if (record.problem == CsvProblem::None && m_expectedFields == 0 && !record.isBlank())
                m_expectedFields = record.fields.size();
        }
        m_resumeAt = -1;
        record.row = ++m_row;
        return record;
    };

    for (;;) {
        if (m_at >= m_buffer.size() && !fill()) {
            if (!any)
                return std::nullopt;
            const bool quoteOpen = state == State::Quoted;
            endField();
            return finish(quoteOpen);
        }
        const QChar c = m_buffer.at(m_at++);
        if (m_skipLineFeed) {
            m_skipLineFeed = false;
            if (c == QLatin1Char('\n'))
                continue;
        }
        any = true;
        const bool lineEnd = c == QLatin1Char('\n') || c == QLatin1Char('\r');
        switch (state) {
        case State::Quoted:
            if (c == QLatin1Char('"')) {
                state = State::QuoteInQuoted;
            } else {
                if (lineEnd && m_resumeAt < 0) {
                    m_resumeAt = m_at;
                    m_resumeSkipsLineFeed = c == QLatin1Char('\r');
                }
                append(c);
                // A record this long past a line break is no record but a quote left open. (A
                // quote left open runs at most to the next quote, which closes it: reading
                // again from the line after it costs no more than that once.)
                if (m_resumeAt >= 0 && m_at - m_resumeAt > m_limits.maxRecordChars) {
                    endField();
                    return finish(true);
                }
            }
            continue;
        case State::QuoteInQuoted:
            if (c == QLatin1Char('"')) {
                append(c);
                state = State::Quoted;
                continue;
            }
            // Text right after the quote that closed a field spanning lines: that quote was
            // another row's opening one, and this row's own was left open.
            if (m_resumeAt >= 0 && c != m_delimiter && !lineEnd) {
                endField();
                return finish(true);
            }
            break;
        case State::FieldStart:
            if (c == QLatin1Char('"')) {
                state = State::Quoted;
                continue;
            }
            break;
        case State::Unquoted:
            break;
        }
        if (c == m_delimiter) {
            endField();
            state = State::FieldStart;
        } else if (lineEnd) {
            m_skipLineFeed = c == QLatin1Char('\r');
            endField();
            return finish(false);
        } else {
            append(c);
            state = State::Unquoted;
        }
    }
}

std::vector<CsvRecord> readCsv(
    const QByteArray &bytes, QChar delimiter, TextEncoding encoding, CsvLimits limits)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(&buffer, delimiter, encoding, limits);
    std::vector<CsvRecord> records;
    while (std::optional<CsvRecord> record = reader.next())
        records.push_back(std::move(*record));
    return records;
}

} // namespace cli
