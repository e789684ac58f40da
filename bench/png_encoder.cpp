// The choices for the card's PNG encoder, measured on a card file: Qt's writer, and zlib and
// libdeflate at several levels, on rows unfiltered, Up, Paeth and adaptively filtered. Prints
// each one's size and median processor time; the encoder in imaging/stillwriters.cpp was chosen
// from this.
//
//   png_encoder CARD.png

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <libdeflate.h>
#include <vector>
#include <zlib.h>

namespace {

using Bytes = std::vector<unsigned char>;

// The first five values are the PNG filter type bytes written at the head of each row; Adaptive is
// never written, since each row settles on one of None to Paeth.
enum Filter { None = 0, Sub, Up, Average, Paeth, Adaptive };
const char *const FilterNames[] = {"none", "sub", "up", "average", "paeth", "adaptive"};

// Predicts from left a, above b and upper-left c the one nearest p = a + b - c, ties going to a,
// then b: a=10, b=20, c=15 gives p=15, pa=5, pb=5, pc=0, so c.
int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The rows as a PNG's filtered data, three bytes a pixel.
Bytes filtered(const QImage &image, Filter filter)
{
    // Alpha is dropped. previous starts as zeros, so Up and Paeth on the first row predict from
    // zeros, as for a row above the picture.
    const int stride = image.width() * 3;
    Bytes out;
    Bytes previous(size_t(stride), 0);
    Bytes current(size_t(stride), 0);
    Bytes row(size_t(stride), 0);
    // Writes each byte less its prediction, wrapped to a byte by the cast; the first pixel's three
    // bytes have no left neighbours, so a and c are zero there.
    const auto apply = [&](int type) {
        for (int i = 0; i < stride; ++i) {
            const int a = i >= 3 ? current[size_t(i - 3)] : 0;
            const int b = previous[size_t(i)];
            const int c = i >= 3 ? previous[size_t(i - 3)] : 0;
            const int v = current[size_t(i)];
            const int predicted = type == Sub ? a
                : type == Up                  ? b
                : type == Average             ? (a + b) / 2
                : type == Paeth               ? paeth(a, b, c)
                                              : 0;
            row[size_t(i)] = static_cast<unsigned char>(v - predicted);
        }
    };
    for (int y = 0; y < image.height(); ++y) {
        // The scanline is read as QRgb, so the picture must be 32 bits a pixel; main converts it
        // to RGB32.
        const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            current[size_t(3 * x)] = static_cast<unsigned char>(qRed(pixels[x]));
            current[size_t(3 * x + 1)] = static_cast<unsigned char>(qGreen(pixels[x]));
            current[size_t(3 * x + 2)] = static_cast<unsigned char>(qBlue(pixels[x]));
        }
        int type = filter;
        if (filter == Adaptive) {
            // Scores each filter by the sum of its bytes taken as signed, so 255 counts as 1; the
            // strict comparison keeps the earlier filter on a tie.
            long best = -1;
            for (int candidate = None; candidate <= Paeth; ++candidate) {
                apply(candidate);
                long sum = 0;
                for (unsigned char byte : row)
                    sum += std::abs(static_cast<signed char>(byte));
                if (best < 0 || sum < best) {
                    best = sum;
                    type = candidate;
                }
            }
        }
        // Applied again because after the loop row holds Paeth's bytes, not necessarily the chosen
        // filter's.
        apply(type);
        out.push_back(static_cast<unsigned char>(type));
        out.insert(out.end(), row.begin(), row.end());
        // The next row predicts from this row's pixels, not from its filtered bytes.
        previous = current;
    }
    return out;
}

// compressBound makes the buffer large enough; size comes back as the stream's length. The size is
// of the zlib stream alone, without the PNG's chunks that Qt's count includes.
size_t zlibSize(const Bytes &raw, int level)
{
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    compress2(out.data(), &size, raw.data(), uLong(raw.size()), level);
    return size;
}

// Also a zlib stream, so its sizes line up with zlibSize's.
size_t libdeflateSize(const Bytes &raw, int level)
{
    libdeflate_compressor *compressor = libdeflate_alloc_compressor(level);
    Bytes out(libdeflate_zlib_compress_bound(compressor, raw.size()));
    const size_t size
        = libdeflate_zlib_compress(compressor, raw.data(), raw.size(), out.data(), out.size());
    libdeflate_free_compressor(compressor);
    return size;
}

// The thread's processor time, which other programs busy on the machine leave as it is (a
// wall clock would count the time they hold the cores).
double cpuMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

template <typename Work> double medianMilliseconds(Work work)
{
    std::vector<double> times;
    // Forty-one runs, so the median is the 21st time after sorting.
    for (int i = 0; i < 41; ++i) {
        const double start = cpuMilliseconds();
        work();
        times.push_back(cpuMilliseconds() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc < 2)
        return 2;
    const QImage card
        = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    QByteArray qt;
    const double qtTime = medianMilliseconds([&] {
        // Cleared each run so that qt holds one encoding, whose size is printed.
        qt.clear();
        QBuffer buffer(&qt);
        buffer.open(QIODevice::WriteOnly);
        card.save(&buffer, "PNG");
    });
    std::printf("%-11s %-9s %-5s %8s %9s\n", "deflater", "filter", "level", "bytes", "ms");
    std::printf(
        "%-11s %-9s %-5s %8lld %9.2f\n", "Qt", "adaptive", "6", qlonglong(qt.size()), qtTime);
    for (const Filter filter : {None, Up, Paeth, Adaptive}) {
        // Filtering is timed apart and added to every deflater's time below, so each line counts
        // filtering and compressing.
        const double filtering = medianMilliseconds([&] { filtered(card, filter); });
        const Bytes raw = filtered(card, filter);
        for (const int level : {1, 3, 6, 9}) {
            size_t size = 0;
            const double time = medianMilliseconds([&] { size = zlibSize(raw, level); });
            std::printf("%-11s %-9s %-5d %8zu %9.2f\n", "zlib", FilterNames[filter], level, size,
                time + filtering);
        }
        for (const int level : {1, 3, 6, 7, 8, 9, 10, 11, 12}) {
            size_t size = 0;
            const double time = medianMilliseconds([&] { size = libdeflateSize(raw, level); });
            std::printf("%-11s %-9s %-5d %8zu %9.2f\n", "libdeflate", FilterNames[filter], level,
                size, time + filtering);
        }
    }
    return 0;
}
