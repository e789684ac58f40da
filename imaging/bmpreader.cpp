#include "bmpreader.h"

#include "boxreducer.h"
#include "bytereader.h"

#include <limits>
#include <vector>

namespace imaging {

std::optional<PlainBmp> readPlainBmp(const QByteArray &bytes)
{
    const ByteReader header(bytes);
    // BITMAPINFOHEADER or a later one: 40 bytes or more, 32-bit sizes.
    if (!header.has(0, 54) || !bytes.startsWith("BM") || header.le32(14) < 40)
        return std::nullopt;
    const qint64 width = qint32(header.le32(18));
    const qint64 height = qint32(header.le32(22));
    const int bits = int(header.le16(28));
    const quint32 compression = header.le32(30);
    // BI_RGB only: bit fields (3) may put the channels anywhere, and the rest are compressed.
    if (compression != 0 || (bits != 24 && bits != 32) || width <= 0 || height == 0
        || height == std::numeric_limits<qint32>::min() || width > 0xFFFFFF
        || std::abs(height) > 0xFFFFFF || header.le16(26) != 1)
        return std::nullopt;
    PlainBmp layout;
    layout.size = QSize(int(width), int(std::abs(height)));
    layout.bytesPerPixel = bits / 8;
    layout.topDown = height < 0;
    layout.pixelsAt = qsizetype(header.le32(10));
    layout.stride = qsizetype((width * bits + 31) / 32 * 4);
    if (!header.has(layout.pixelsAt, layout.stride * layout.size.height()))
        return std::nullopt;
    return layout;
}

QImage decodePlainBmp(const QByteArray &bytes, const PlainBmp &layout, QSize drawnSize)
{
    BoxReducer reducer(layout.size, drawnSize);
    if (reducer.isNull())
        return {};
    std::vector<QRgb> row(size_t(layout.size.width()));
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    for (int y = 0; y < layout.size.height(); ++y) {
        // Bottom-up unless the height is negative.
        const int stored = layout.topDown ? y : layout.size.height() - 1 - y;
        const uchar *in = data + layout.pixelsAt + qsizetype(stored) * layout.stride;
        // The fourth byte of a 32-bit BI_RGB pixel is unused: the picture is opaque.
        for (int x = 0; x < layout.size.width(); ++x, in += layout.bytesPerPixel)
            row[size_t(x)] = qRgb(in[2], in[1], in[0]);
        reducer.addRow(row.data());
    }
    return reducer.result();
}

} // namespace imaging
