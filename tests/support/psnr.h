#pragma once

#include <QImage>
#include <QRect>
#include <cmath>

// Peak signal-to-noise ratio of a picture against the card it shows, in dB, over the red, green
// and blue of the pixels inside the box (inside) or around it (!inside); 99 when they are the
// same. Both have the card's size.
inline double psnr(const QImage &shown, const QImage &card, QRect box, bool inside)
{
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = card.convertToFormat(QImage::Format_RGB32);
    double squares = 0, samples = 0;
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            if (box.contains(x, y) != inside)
                continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                squares += double(d) * d;
            samples += 3;
        }
    }
    return squares == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * samples / squares);
}

// Over the whole card.
inline double psnr(const QImage &shown, const QImage &card)
{
    return psnr(shown, card, card.rect(), true);
}
