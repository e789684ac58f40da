#pragma once

#include "picture.h"
#include "templateproblem.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>

namespace card {

struct 模版信息;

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

// A template's background as drawn: the picture, or why there is none.
struct TemplateBackground
{
    Picture picture;
    TemplateProblem problem = TemplateProblem::None;
    bool usable() const { return problem == TemplateProblem::None; }
};

// The template's background, decoded when first asked for. A member's template, listed from
// its header only, has its file read and checked whole here (every chunk, the settings, the
// picture's size), and its picture decoded within the decoder's budget; a built-in one decodes
// its own bytes. The last few decoded backgrounds are kept (BackgroundCacheSize, the least
// recently used given up first), known by the file's identity, size and time, so that a file
// that changes is read again; a background that cannot be decoded is kept with its problem.
// Safe on any thread.
TemplateBackground templateBackground(const 模版信息 &模版);

constexpr int BackgroundCacheSize = 8;

// How many backgrounds have been decoded since the program started: for tests.
int backgroundDecodeCount();

} // namespace card
