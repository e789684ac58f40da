#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSize>

// How the template maker draws a template's background at the card's size.
struct BackgroundDesign
{
    enum class Kind { Picture, Colour, Gradient };
    Kind kind = Kind::Colour;
    // Kind::Picture: the picture, covering the card at zoom 1 and enlarged by the zoom; pan
    // places it, from (0, 0) showing its top left to (1, 1) its bottom right.
    QImage picture;
    double zoom = 1.0;
    QPointF pan {0.5, 0.5};
    // Kind::Colour uses the first; Kind::Gradient runs from the first, left, to the second.
    QColor first {0x33, 0x66, 0x99};
    QColor second {0x99, 0xCC, 0xFF};
};

// The largest zoom the maker offers.
constexpr double MaxBackgroundZoom = 4.0;

// A picture reduced once, on choosing it, to what framing needs: it covers twice the largest
// card, so that each zoom or pan redraws the background quickly, from far fewer pixels.
QImage framingCopy(const QImage &picture);

// The background at the card's size; a picture kind without a picture draws the first colour.
QImage designedBackground(const BackgroundDesign &design, QSize card);
