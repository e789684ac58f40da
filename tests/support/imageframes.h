#pragma once

#include <QImage>
#include <QImageReader>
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
