/*
 * Shrinks a picture row by row. The constructor picks the whole factors and allocates the output
 * along with one row of per-box sums. addRow adds each source row into those sums, and flush turns
 * them into means once a band of m_factorY rows, or the last row, is in. result hands the picture
 * over only after every source row has been added.
 */
#include "boxreducer.h"

#include <algorithm>

namespace imaging {

BoxReducer::BoxReducer(QSize source, QSize drawnSize)
    : m_source(source)
{
    if (source.isEmpty())
        return;
    if (!drawnSize.isEmpty()) {
        // Integer division keeps the output at least the drawn size. For example, 1000 wide drawn
        // at 300 gives a factor of 3 and (1000+2)/3 = 334 columns. A drawn size larger than the
        // source gives a factor of 1 through the max.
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
    // With no reduction, the row is copied straight into its output line, so neither the sums nor
    // flush are used.
    if (m_factorX == 1 && m_factorY == 1) {
        std::copy(
            row, row + m_source.width(), reinterpret_cast<QRgb *>(m_output.scanLine(m_rowsIn)));
        ++m_rowsIn;
        return;
    }
    // Box by box across, each box's sums kept in registers until it is done.
    const int width = m_source.width();
    quint32 *sum = m_sums.data();
    for (int x = 0; x < width; sum += 4) {
        const int end = std::min(x + m_factorX, width);
        quint32 alpha = 0, red = 0, green = 0, blue = 0;
        for (; x < end; ++x) {
            const QRgb pixel = row[x];
            alpha += qAlpha(pixel);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
        }
        sum[0] += alpha;
        sum[1] += red;
        sum[2] += green;
        sum[3] += blue;
    }
    ++m_rowsIn;
    // The last source row flushes a short band, so the bottom output row is still written.
    if (++m_rowsInBox == m_factorY || m_rowsIn == m_source.height())
        flush();
}

void BoxReducer::flush()
{
    auto *out = reinterpret_cast<QRgb *>(m_output.scanLine(m_outputRow));
    for (int x = 0; x < m_output.width(); ++x) {
        // The last box across or down may be cut short by the picture's edge.
        const int across = std::min(m_factorX, m_source.width() - x * m_factorX);
        // Taking the earlier example, column x=333 covers min(3, 1000-999) = 1 source column.
        const quint32 count = quint32(across * m_rowsInBox);
        const quint32 *sum = &m_sums[size_t(x) * 4];
        const auto mean = [&](int i) {
            // Adding half the count rounds the mean to the nearest value instead of down.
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
    // Nothing is returned while source rows are still missing.
    if (m_rowsIn < m_source.height())
        return {};
    return std::move(m_output);
}

} // namespace imaging
