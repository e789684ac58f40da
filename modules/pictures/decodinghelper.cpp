// The decoding helper: reads one request (imaging/decoderequest.h) from its standard input,
// confines itself, decodes with the rarer formats' decoders and writes the answer to its
// standard output. The program starts one per decode (imaging/helperdecoding.h).

#include "confinement.h"
#include "decoderequest.h"
#include "formatdecoders.h"
#include "helperdecoding.h"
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
    return request.kind == DecodeRequest::Kind::Picture
        && kindOf(request.bytes) == PictureKind::Svg;
}

// Text in an SVG needs the text system, which reads its configuration and opens its font
// files: both happen here, before the helper is confined, so the default font draws.
std::unique_ptr<QGuiApplication> startTextSystem()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    static int argc = 1;
    static char name[] = "namecard-pictures";
    static char *argv[] = {name, nullptr};
    auto application = std::make_unique<QGuiApplication>(argc, argv);
    QImage scratch(32, 32, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    painter.drawText(0, 24, QStringLiteral("永Ag"));
    return application;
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
    QImage image = decodePicture(request.bytes, request.size, request.budget, &result.problem);
    // What comes back is never larger than the budget, whatever the file turned out to hold.
    if (!image.isNull() && image.sizeInBytes() > request.budget.memoryBytes) {
        result.problem = DecodeProblem::TooLarge;
        image = QImage();
    }
    if (!image.isNull())
        result.images.push_back(std::move(image));
    return result;
}

} // namespace

int main()
{
    // Ends with the program that asked, should that die first.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const std::optional<DecodeRequest> request = readRequest();
    if (!request)
        return HelperBadRequest;
    // One arena: every thread's own would take 64 MB of address space.
    ::mallopt(M_ARENA_MAX, 1);
    heif_init(nullptr);
    const std::unique_ptr<QGuiApplication> application
        = isSvgRequest(*request) ? startTextSystem() : nullptr;

    startPoolThreads();

    Confinement confinement;
    // Beyond what the helper has mapped once started: room for the budget's decode and for
    // what the libraries allocate besides, with their threads' stacks. A file that declares
    // little and codes much meets this ceiling and the helper ends, whatever the header said.
    // The sanitizers reserve terabytes of address space for their shadow: no ceiling there.
    confinement.extraAddressSpace = SanitizerSlowdown > 1
        ? 0
        : std::clamp(request->addressSpace, MinimumAddressSpace, HelperAddressSpace);
    confinement.processorTime = helperProcessorTime(request->budget.time);
    if (!confine(confinement))
        return HelperCannotConfine;
    std::set_new_handler(outOfMemory);

    setFormatDecoders(rarerFormatDecoders());
    const bool written = writeAll(STDOUT_FILENO, encodeAnswer(answer(*request)));
    // Leaving at once: nothing here needs tearing down, and the program waits for the exit.
    ::_exit(written ? 0 : 1);
}
