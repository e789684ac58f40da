#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRandomGenerator>
#include <QSize>
#include <algorithm>
#include <cmath>

// The picture as a file of a format Qt writes (PNG, BMP, PPM, JPG...), at Qt's own quality
// unless one is given; empty when it cannot be written.
inline QByteArray encoded(const QImage &picture, const char *format = "PNG", int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, format, quality))
        return {};
    return bytes;
}

// A picture of one colour: a background, an avatar or a file whose pixels a test knows.
inline QImage plainPicture(QSize size, QColor colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage picture(size, format);
    picture.fill(colour);
    return picture;
}

// Wider than tall, each corner its own colour, so that a crop or a turn shows.
inline QImage cornersPicture()
{
    QImage picture(160, 80, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 255 / 159, y * 255 / 79, (x + y) & 0xFF));
    return picture;
}

// The benchmarks' test photo: red and green ramps across and down under a blue x ^ y pattern,
// a great many colours.
inline QImage patternPicture(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x * 255 / size.width(), y * 255 / size.height(), (x ^ y) & 0xFF);
    }
    return picture;
}

// The pattern through JPEG at quality 90, as a camera's file.
inline QByteArray patternJpeg(QSize size)
{
    return encoded(patternPicture(size), "JPG", 90);
}

// A lit face's smooth shading under a camera's fine grain (the same grain every time).
inline QImage facePhoto(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    QRandomGenerator grain(11);
    const double cx = size.width() * 0.45, cy = size.height() * 0.4;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double d = std::hypot(x - cx, y - cy) / size.width();
            const double light = std::clamp(1.1 - d * 1.6, 0.0, 1.0);
            const int noise = int(grain.bounded(7)) - 3;
            auto level = [&](double from, double to) {
                return std::clamp(int(from + (to - from) * light) + noise, 0, 255);
            };
            line[x] = qRgb(level(60, 250), level(40, 214), level(90, 180));
        }
    }
    return picture;
}
