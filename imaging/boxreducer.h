#pragma once

#include <QImage>
#include <QSize>
#include <vector>

namespace imaging {

// Shrinks a picture that arrives row by row by whole factors, averaging each box of pixels, so
// that a decoder reading rows or bands never holds the whole picture: memory follows the drawn
// size. The result is at least as large as the drawn size in each direction, for the final
// smooth stretch to take it the rest of the way.
class BoxReducer
{
public:
    // With an empty drawn size, the picture keeps its own size.
    BoxReducer(QSize source, QSize drawnSize);

    bool isNull() const { return m_output.isNull(); }
    // The next row of the source, source.width() pixels of premultiplied ARGB32.
    void addRow(const QRgb *row);
    // The reduced picture, premultiplied ARGB32, once every row has been added.
    QImage result();

private:
    void flush();

    QSize m_source;
    int m_factorX = 1;
    int m_factorY = 1;
    int m_rowsIn = 0;
    int m_rowsInBox = 0;
    int m_outputRow = 0;
    std::vector<quint32> m_sums;
    QImage m_output;
};

} // namespace imaging
