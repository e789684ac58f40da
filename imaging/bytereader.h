#pragma once

#include <QByteArray>

namespace imaging {

// Fixed-size integers read from a file's bytes. Header readers walk offsets that the file itself
// declares, so a read past the end gives 0 rather than touching memory outside the bytes;
// callers check has() where a 0 would be taken for a real value.
class ByteReader
{
public:
    explicit ByteReader(const QByteArray &bytes)
        : m_bytes(bytes)
    { }

    qsizetype size() const { return m_bytes.size(); }
    bool has(qsizetype at, qsizetype count) const
    {
        return at >= 0 && count >= 0 && at <= m_bytes.size() - count;
    }

    quint32 u8(qsizetype at) const { return has(at, 1) ? quint8(m_bytes[at]) : 0; }
    quint32 be16(qsizetype at) const { return (u8(at) << 8) | u8(at + 1); }
    quint32 le16(qsizetype at) const { return u8(at) | (u8(at + 1) << 8); }
    quint32 be32(qsizetype at) const { return (be16(at) << 16) | be16(at + 2); }
    quint32 le32(qsizetype at) const { return le16(at) | (le16(at + 2) << 16); }

private:
    const QByteArray &m_bytes;
};

} // namespace imaging
