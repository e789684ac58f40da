// Feeds bytes through the paths an avatar file takes to the card: the bounded decode and the
// stretch into the avatar box, and for an animation its frames, drawn on a card, encoded as
// the card's GIF and read back. Built with libFuzzer, AddressSanitizer and UBSan
// (scripts/fuzz.sh).

#include "avatarframes.h"
#include "cardgif.h"
#include "confined.h"
#include "fuzzing.h"
#include "picture.h"
#include "picturesmodule.h"
#include "textfonts.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSize>
#include <cstdint>
#include <cstdlib>

namespace {

// A card and its avatar box, smaller than the templates' so that each run stays short; the
// encoder takes any size.
constexpr QSize CardSize(150, 70);
constexpr QRect AvatarBox(6, 12, 45, 45);
// Frames of an animation that are read and go on to the encoder: enough to reach every
// frame's path (the first, the later ones, disposal), few enough to keep each run short.
constexpr int EncodedFrames = 3;

// A background of 40 colours, few enough that the card's GIF must keep them exact around the
// avatar.
QImage background()
{
    QImage card(CardSize, QImage::Format_RGB32);
    for (int y = 0; y < card.height(); ++y)
        for (int x = 0; x < card.width(); ++x) {
            const int tile = x / 15 + y / 18 * 10;
            card.setPixel(x, y, qRgb(tile * 6, 255 - tile * 5, (tile * 37) % 256));
        }
    return card;
}

void check(bool holds)
{
    if (!holds)
        std::abort();
}

// The animated card: frames → card → GIF → frames again, the card around the avatar unchanged.
void animatedCard(const QByteArray &bytes)
{
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    FrameBudget budget;
    budget.maxFrames = EncodedFrames;
    AvatarFrames avatar = readAvatarFrames(&input, AvatarBox.size(), budget);
    check(avatar.frames.size() == avatar.delaysCentiseconds.size());
    if (avatar.frames.size() < 2)
        return;
    static const QImage card = background();
    std::vector<QImage> frames;
    std::vector<int> delays;
    for (size_t i = 0; i < avatar.frames.size(); ++i) {
        check(avatar.frames[i].size() == AvatarBox.size());
        QImage frame = card.copy();
        QPainter painter(&frame);
        painter.drawImage(AvatarBox.topLeft(), avatar.frames[i]);
        painter.end();
        frames.push_back(frame);
        delays.push_back(avatar.delaysCentiseconds[i]);
    }
    const QByteArray gif = card::encodeCardGif(frames, delays, AvatarBox);
    check(!gif.isEmpty());

    QBuffer output;
    output.setData(gif);
    output.open(QIODevice::ReadOnly);
    QImageReader reader(&output, "gif");
    size_t read = 0;
    QImage frame;
    while (reader.read(&frame)) {
        check(frame.size() == CardSize);
        for (int y = 0; y < CardSize.height(); y += 3)
            for (int x = 0; x < CardSize.width(); x += 3)
                if (!AvatarBox.contains(x, y))
                    check(qRgb(qRed(frame.pixel(x, y)), qGreen(frame.pixel(x, y)),
                              qBlue(frame.pixel(x, y)))
                        == card.pixel(x, y));
        ++read;
    }
    check(read == frames.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzing::quietQt();
    fuzzing::startTextDrawing(argc, argv);
    // The rarer formats' decoders run here, as they do in the decoding helper.
    imaging::setFormatDecoders(imaging::rarerFormatDecoders());
    // Qt's image plugins are loaded from files, which the filter keeps closed: each is loaded
    // before, by a small picture written and read again.
    QImage tiny(4, 4, QImage::Format_RGB32);
    tiny.fill(Qt::red);
    for (const char *format : {"gif", "jpeg", "ico", "bmp", "png"}) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        tiny.save(&buffer, format);
        buffer.seek(0);
        QImageReader(&buffer, format).read();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Decoded as the helper decodes, under its filter (the formats the program decodes itself
    // need no more).
    fuzzing::ConfinedThread::run([&] {
        const QSize box(90, 90);
        const Picture avatar = imaging::loadPicture(bytes, box);
        if (!avatar.isNull() && avatar.image().size() != box)
            std::abort(); // Whatever is drawn fills the box exactly.
        animatedCard(bytes);
    });
    return 0;
}
