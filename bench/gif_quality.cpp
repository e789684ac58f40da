// How close a GIF of the card comes to the card: composes the card's frames for an avatar as a
// save does, writes them as PNG files and as the program's GIF, and measures that GIF and any
// other GIFs of the same frames (made by other programs from the PNG files).
//
//   gif_quality OUTDIR [AVATAR] [--measure OTHER.gif ...]
//
// Prints, for each GIF: its size, PSNR inside the avatar box over all frames, PSNR around it
// and the share of the pixels there shown in exactly their colour, and the PSNR inside the box
// after a 5 × 5 box blur of both pictures, where dithering's grain averages out and what is
// left are the bands and rings that a reduced palette draws.

#include "avatarframes.h"
#include "benchapplication.h"
#include "cardfixture.h"
#include "cardgif.h"
#include "composition.h"
#include "defaultfont.h"
#include "imageframes.h"
#include "templates.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <cmath>
#include <cstdio>

namespace {

struct Composed
{
    std::vector<QImage> frames;
    std::vector<int> delays;
    QRect box;
};

Composed compose(CardFixture &card, const QString &avatar)
{
    Composed result;
    card.units.编辑框5->setText(avatar);
    composeWithAvatar(card.units);
    result.box = ui::avatarBox(card.units);
    QByteArray bytes = card::builtinAvatarBytes();
    if (!avatar.isEmpty()) {
        QFile file(avatar);
        bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const AvatarFrames frames = readAvatarFrames(&buffer, result.box.size());
    for (const QImage &frame : frames.frames) {
        ui::composeCard(card.units, &frame);
        result.frames.push_back(card.units.合成画板->image().convertToFormat(QImage::Format_RGB32));
    }
    result.delays = frames.delaysCentiseconds;
    if (result.frames.empty())
        result.frames.push_back(card.shown().convertToFormat(QImage::Format_RGB32));
    return result;
}

std::vector<QImage> decode(const QString &path)
{
    QImageReader reader(path);
    return readFrames(reader);
}

double psnr(double squares, double samples)
{
    return squares == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * samples / squares);
}

QImage blurred(const QImage &image, QRect box)
{
    QImage out(box.size(), QImage::Format_RGB32);
    out.fill(0);
    for (int y = 2; y < box.height() - 2; ++y) {
        for (int x = 2; x < box.width() - 2; ++x) {
            int sum[3] = {};
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    const QRgb p = image.pixel(box.left() + x + dx, box.top() + y + dy);
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                }
            }
            out.setPixel(x, y, qRgb(sum[0] / 25, sum[1] / 25, sum[2] / 25));
        }
    }
    return out;
}

void measure(const char *name, const QString &path, const Composed &card)
{
    const std::vector<QImage> decoded = decode(path);
    if (decoded.size() != card.frames.size()) {
        std::printf(
            "%-10s %zu frames decoded, %zu expected\n", name, decoded.size(), card.frames.size());
        return;
    }
    double inside = 0, outside = 0, low = 0, inSamples = 0, outSamples = 0, lowSamples = 0;
    double exact = 0;
    for (std::size_t f = 0; f < decoded.size(); ++f) {
        const QImage &a = decoded[f], &b = card.frames[f];
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                double sum = 0;
                for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                    sum += double(d) * d;
                (card.box.contains(x, y) ? inside : outside) += sum;
                exact += !card.box.contains(x, y) && sum == 0;
                (card.box.contains(x, y) ? inSamples : outSamples) += 3;
            }
        }
        const QImage la = blurred(a, card.box), lb = blurred(b, card.box);
        for (int y = 2; y < card.box.height() - 2; ++y) {
            for (int x = 2; x < card.box.width() - 2; ++x) {
                const QRgb p = la.pixel(x, y), q = lb.pixel(x, y);
                for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                    low += double(d) * d;
                lowSamples += 3;
            }
        }
    }
    std::printf("%-10s %7lld B  avatar %5.2f dB  around %5.2f dB (%3.0f%% exact)  avatar blurred "
                "%5.2f dB\n",
        name, QFile(path).size(), psnr(inside, inSamples), psnr(outside, outSamples),
        outSamples > 0 ? 300 * exact / outSamples : 100.0, psnr(low, lowSamples));
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication application(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const qsizetype others = args.indexOf("--measure");
    const QStringList measured = others < 0 ? QStringList() : args.mid(others + 1);
    if (others >= 0)
        args = args.mid(0, others);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: gif_quality OUTDIR [AVATAR] [--measure OTHER.gif ...]\n");
        return 2;
    }
    const QDir out(args.at(0));
    out.mkpath(".");
    for (const QString &old : out.entryList({"frame-*.png"}))
        QFile::remove(out.filePath(old));

    CardFixture card;
    card.setTexts({"苇舟", "苇舟小筑", "博主", "123456789", "除了她 不会再爱！"});
    ui::初始化模版(card.units);
    const Composed composed = compose(card, args.value(1));
    for (std::size_t f = 0; f < composed.frames.size(); ++f)
        composed.frames[f].save(out.filePath(QString("frame-%1.png").arg(f, 3, 10, QChar('0'))));

    QByteArray gif;
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 15; ++run) {
        QElapsedTimer timer;
        timer.start();
        gif = card::encodeCardGif(composed.frames, composed.delays, composed.box);
        best = std::min(best, timer.nsecsElapsed());
    }
    QFile file(out.filePath("ours.gif"));
    file.open(QIODevice::WriteOnly);
    file.write(gif);
    file.close();
    std::printf("%zu frames, encoded in %.1f ms (best of 15)\n", composed.frames.size(),
        double(best) / 1e6);
    measure("ours", file.fileName(), composed);
    for (const QString &other : measured)
        measure(qPrintable(QFileInfo(other).baseName()), other, composed);
    return 0;
}
