#pragma once

#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstdlib>
#include <vector>

// Every frame that Qt's reader gives, in RGB32; it composes each frame over the ones before.
inline std::vector<QImage> readFrames(QImageReader &reader)
{
    std::vector<QImage> frames;
    QImage frame;
    while (reader.read(&frame)) {
        frames.push_back(frame.convertToFormat(QImage::Format_RGB32));
        if (!reader.canRead())
            break;
    }
    return frames;
}

// The largest difference of any channel between two pictures of one size.
inline int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest
                = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}
