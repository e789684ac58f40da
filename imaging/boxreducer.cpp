#include "boxreducer.h"

#include <algorithm>

namespace imaging {

BoxReducer::BoxReducer(QSize source, QSize drawnSize)
    : m_source(source)
{
    if (source.isEmpty())
        return;
    if (!drawnSize.isEmpty()) {
        m_factorX = std::max(1, source.width() / drawnSize.width());
        m_factorY = std::max(1, source.height() / drawnSize.height());
    }
    const QSize output((source.width() + m_factorX - 1) / m_factorX,
        (source.height() + m_factorY - 1) / m_factorY);
    m_output = QImage(output, QImage::Format_ARGB32_Premultiplied);
    m_sums.assign(size_t(output.width()) * 4, 0);
}

void BoxReducer::addRow(const QRgb *row)
{
    if (m_output.isNull() || m_rowsIn >= m_source.height())
        return;
    if (m_factorX == 1 && m_factorY == 1) {
        std::copy(
            row, row + m_source.width(), reinterpret_cast<QRgb *>(m_output.scanLine(m_rowsIn)));
        ++m_rowsIn;
        return;
    }
    for (int x = 0; x < m_source.width(); ++x) {
        const QRgb pixel = row[x];
        quint32 *sum = &m_sums[size_t(x / m_factorX) * 4];
        sum[0] += qAlpha(pixel);
        sum[1] += qRed(pixel);
        sum[2] += qGreen(pixel);
        sum[3] += qBlue(pixel);
    }
    ++m_rowsIn;
    if (++m_rowsInBox == m_factorY || m_rowsIn == m_source.height())
        flush();
}

void BoxReducer::flush()
{
    auto *out = reinterpret_cast<QRgb *>(m_output.scanLine(m_outputRow));
    for (int x = 0; x < m_output.width(); ++x) {
        // The last box across or down may be cut short by the picture's edge.
        const int across = std::min(m_factorX, m_source.width() - x * m_factorX);
        const quint32 count = quint32(across * m_rowsInBox);
        const quint32 *sum = &m_sums[size_t(x) * 4];
        const auto mean = [&](int i) {
            return int((sum[i] + count / 2) / count);
        };
        out[x] = qRgba(mean(1), mean(2), mean(3), mean(0));
    }
    std::fill(m_sums.begin(), m_sums.end(), 0);
    m_rowsInBox = 0;
    ++m_outputRow;
}

QImage BoxReducer::result()
{
    if (m_rowsIn < m_source.height())
        return {};
    return std::move(m_output);
}

} // namespace imaging
