// The decoding helper: reads one request (imaging/decoderequest.h) from its standard input,
// confines itself, decodes with the rarer formats' decoders and writes the answer to its
// standard output. The program starts it once per decode (imaging/helperdecoding.h); or once
// for its whole run, with "--serve": then it loads its libraries and waits, and each request
// is decoded in a process of its own forked from it (sys::serveHelperRequests), confined as
// the one-decode helper confines itself, the picture's bytes mapped from a sealed memory file.

#include "confinement.h"
#include "coveringpicture.h"
#include "decoderequest.h"
#include "formatdecoders.h"
#include "helperdecoding.h"
#include "helperprocess.h"
#include "picture.h"
#include "picturedecoder.h"
#include "pictureplan.h"
#include "picturesmodule.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <libheif/heif.h>
#include <malloc.h>
#include <memory>
#include <new>
#include <optional>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

using namespace imaging;

// The least address space a request may give the helper beyond its start.
constexpr qint64 MinimumAddressSpace = qint64(64) << 20;

bool readExactly(int fd, char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, data, size_t(std::min<qint64>(size, 1 << 20)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= got;
    }
    return true;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

std::optional<DecodeRequest> readRequest()
{
    QByteArray header(RequestHeaderSize, Qt::Uninitialized);
    if (!readExactly(STDIN_FILENO, header.data(), header.size()))
        return std::nullopt;
    qint64 count = 0;
    std::optional<DecodeRequest> request = parseRequestHeader(header, &count);
    if (!request || count > PictureFileLimit)
        return std::nullopt;
    request->bytes.resize(qsizetype(count));
    if (!readExactly(STDIN_FILENO, request->bytes.data(), count))
        return std::nullopt;
    return request;
}

bool isSvgRequest(const DecodeRequest &request)
{
    return request.kind != DecodeRequest::Kind::WebpFrames
        && kindOf(request.bytes) == PictureKind::Svg;
}

// Text in an SVG needs the text system, which reads its configuration and opens its font
// files: both happen here, before the helper is confined, so the default font draws.
// The application is kept until the process ends.
void startTextSystem()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    static int argc = 1;
    static char name[] = "namecard-pictures";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    QImage scratch(32, 32, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    painter.drawText(0, 24, QStringLiteral("永Ag"));
}

[[noreturn]] void outOfMemory()
{
    ::_exit(HelperOutOfMemory);
}

DecodeAnswer answer(const DecodeRequest &request)
{
    DecodeAnswer result;
    if (request.kind == DecodeRequest::Kind::WebpFrames) {
        WebpFrames frames = formatDecoders()->readWebpFrames(request.bytes, request.size,
            request.maxFrames, request.maxSide, request.maxTotalPixels);
        result.images = std::move(frames.frames);
        result.delaysMs = std::move(frames.delaysMs);
        return result;
    }
    // A covering picture is decoded at the covering size here, where the header is read, so
    // that no more than that crosses back.
    QImage image = request.kind == DecodeRequest::Kind::Covering
        ? decodeCovering(request.bytes, request.size, request.budget, &result.problem)
        : decodePicture(request.bytes, request.size, request.budget, &result.problem);
    // What comes back is never larger than the budget, whatever the file turned out to hold.
    if (!image.isNull() && image.sizeInBytes() > request.budget.memoryBytes) {
        result.problem = DecodeProblem::TooLarge;
        image = QImage();
    }
    if (!image.isNull())
        result.images.push_back(std::move(image));
    return result;
}

// Confines this process, decodes the request and writes the answer to standard output; then
// ends the process at once: nothing here needs tearing down, and no teardown could run under
// the filter.
[[noreturn]] void decodeConfined(const DecodeRequest &request)
{
    // One arena: every thread's own would take 64 MB of address space.
    ::mallopt(M_ARENA_MAX, 1);
    heif_init(nullptr);
    if (isSvgRequest(request))
        startTextSystem();

    startPoolThreads();

    Confinement confinement;
    // Beyond what the helper has mapped once started: room for the budget's decode and for
    // what the libraries allocate besides, with their threads' stacks. A file that declares
    // little and codes much meets this ceiling and the helper ends, whatever the header said.
    // The sanitizers reserve terabytes of address space for their shadow: no ceiling there.
    confinement.extraAddressSpace = SanitizerSlowdown > 1
        ? 0
        : std::clamp(request.addressSpace, MinimumAddressSpace, HelperAddressSpace);
    confinement.processorTime = helperProcessorTime(request.budget.time);
    if (!confine(confinement))
        ::_exit(HelperCannotConfine);
    std::set_new_handler(outOfMemory);

    setFormatDecoders(rarerFormatDecoders());
    const bool written = writeAll(STDOUT_FILENO, encodeAnswer(answer(request)));
    ::_exit(written ? 0 : 1);
}

// One request to the helper loaded ahead: its header, the bytes in the sealed memory file that
// is standard input.
int answerServed(const QByteArray &header)
{
    qint64 count = 0;
    std::optional<DecodeRequest> request = parseRequestHeader(header, &count);
    const char *data = nullptr;
    if (!request || count > PictureFileLimit
        || !sys::mapSealedMemoryFile(STDIN_FILENO, count, &data))
        return HelperBadRequest;
    request->bytes = QByteArray::fromRawData(data, qsizetype(count));
    decodeConfined(*request);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--serve") == 0) {
        // What every decode needs, loaded once; the requests' processes inherit it.
        ::mallopt(M_ARENA_MAX, 1);
        heif_init(nullptr);
        // Ends without tearing down: nothing of it needs it.
        ::_exit(sys::serveHelperRequests(STDIN_FILENO, answerServed));
    }
    // Ends with the program that asked, should that die first.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const std::optional<DecodeRequest> request = readRequest();
    if (!request)
        return HelperBadRequest;
    decodeConfined(*request);
}
