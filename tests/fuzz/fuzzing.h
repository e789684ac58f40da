#pragma once

// What the fuzz targets share: how a broken promise is reported, and the small sizes that keep
// each run short.

#include <QByteArray>
#include <QSize>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzzing {

// A picture is drawn this large: small, so that a run spends its time in the decoder's
// parsing, not in pixels.
constexpr QSize DrawnSize(48, 48);
// Pictures declaring more pixels are only planned, never decoded: the planners and header
// readers are what refuse the large ones, and they are fuzzed all the same.
constexpr qint64 DecodedPixels = 256 * 256;
// The time a decode is given, far beyond what such a small picture takes.
constexpr int DecodeMs = 250;

// A broken promise is a crash, which libFuzzer keeps as a finding.
inline void require(bool holds)
{
    if (!holds)
        std::abort();
}

// The fuzzer's input, not copied: it outlives the run.
inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline bool smallEnough(QSize size)
{
    return !size.isEmpty() && qint64(size.width()) * size.height() <= DecodedPixels;
}

// Qt reports allocation failures and broken files; thousands of lines a second say nothing here.
inline void quietQt()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

} // namespace fuzzing
