// The encoders of a still card, on the default card drawn by the card's renderer alone (no
// window, no display): the GIF's palette, mapping and encoding, with how close the GIF comes to
// the card (counter psnr_db, over the whole card) and its size (counter bytes); and the PNG at
// each effort, with its size. Times are processor time (the CPU column): the machine may be busy.
//
//   bench_card_gif [--benchmark_filter=...] [--benchmark_repetitions=N]
//
// Avatars: 0 the built-in avatar's first frame, 1 a photo-like picture (a lit face's smooth
// shading with a fine grain, as a camera gives), 2 the same photo cropped into a circle, 3 the
// other benchmarks' test photo (red and green ramps under a blue x ^ y pattern, 365 × 273, as a
// JPEG), stretched into the box: many colours, the hardest of the four.

#include "cardgif.h"
#include "cardrenderer.h"
#include "defaultfont.h"
#include "picture.h"
#include "psnr.h"
#include "stillwriters.h"
#include "templates.h"
#include "testpictures.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cmath>

using card::avatarBoxOf;
using card::builtinAvatarBytes;
using card::CardContent;
using card::defaultFont;
using card::encodeCardGif;
using card::loadBuiltinTemplates;
using card::renderCard;
using card::templateAt;
using card::模版信息;

namespace {

struct Composed
{
    QImage card;
    QRect box;
};

Composed composedCard(int avatar)
{
    loadBuiltinTemplates();
    const 模版信息 模版 = *templateAt(1);
    const Picture background = imaging::loadPicture(模版.背景图片);
    CardContent content;
    content.lines = {QStringLiteral("苇舟"), QStringLiteral("苇舟小筑"), QStringLiteral("博主"),
        QStringLiteral("123456789"), QStringLiteral("除了她 不会再爱！")};
    const QRect box = avatarBoxOf(模版);
    if (avatar == 0) {
        content.avatar = imaging::loadPicture(builtinAvatarBytes(), box.size());
    } else if (avatar == 3) {
        content.avatar = imaging::loadPicture(patternJpeg(QSize(365, 273)), box.size());
    } else {
        QImage face = facePhoto(box.size());
        if (avatar == 2) {
            // A round avatar leaves the template's background in the corners of its box.
            QImage round(box.size(), QImage::Format_ARGB32_Premultiplied);
            round.fill(Qt::transparent);
            QPainter painter(&round);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath circle;
            circle.addEllipse(QRectF(round.rect()));
            painter.setClipPath(circle);
            painter.drawImage(0, 0, face);
            painter.end();
            face = round;
        }
        content.avatar = Picture(face);
    }
    return {
        renderCard(模版, background, content, defaultFont()).convertToFormat(QImage::Format_RGB32),
        box};
}

void BM_EncodeStillCardGif(benchmark::State &state)
{
    const Composed composed = composedCard(int(state.range(0)));
    QByteArray gif;
    for (auto _ : state)
        gif = encodeCardGif({composed.card}, {}, composed.box);
    state.counters["bytes"] = double(gif.size());
    state.counters["psnr_db"]
        = psnr(QImage::fromData(gif, "GIF").convertToFormat(QImage::Format_RGB32), composed.card);
}
BENCHMARK(BM_EncodeStillCardGif)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The default card's PNG at each effort (0 fast, 1 best); its size is the counter "bytes".
void BM_EncodeCardPng(benchmark::State &state)
{
    const Composed composed = composedCard(0);
    const auto effort = state.range(0) ? imaging::PngEffort::Best : imaging::PngEffort::Fast;
    QByteArray png;
    for (auto _ : state)
        png = imaging::encodePng(composed.card, effort);
    state.counters["bytes"] = double(png.size());
}
BENCHMARK(BM_EncodeCardPng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
