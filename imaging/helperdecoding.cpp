#include "helperdecoding.h"

#include "decodeclock.h"
#include "decoderequest.h"
#include "helperprocess.h"
#include "pictureplan.h"
#include "privatemodule.h"

#include <QtGlobal>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <unistd.h>

namespace imaging {

namespace {

// Starting the helper maps its libraries and, for SVG, the text system: far less than this.
constexpr std::chrono::milliseconds HelperStart {1000 * SanitizerSlowdown};

// Holds one of the shares of the helpers' memory ceiling while it lives, waiting for one to be
// free.
class HelperShare
{
public:
    HelperShare()
    {
        std::unique_lock lock(shares().mutex);
        shares().freed.wait(lock, [] { return shares().taken < HelpersAtOnce; });
        ++shares().taken;
    }
    ~HelperShare()
    {
        {
            const std::lock_guard lock(shares().mutex);
            --shares().taken;
        }
        shares().freed.notify_one();
    }
    HelperShare(const HelperShare &) = delete;
    HelperShare &operator=(const HelperShare &) = delete;

private:
    struct Shares
    {
        std::mutex mutex;
        std::condition_variable freed;
        int taken = 0;
    };
    static Shares &shares()
    {
        static Shares instance;
        return instance;
    }
};

// Under the sanitizers a fault in a decoder is told on standard error; the tests show it.
constexpr bool KeepHelperErrors = SanitizerSlowdown > 1;

// The helper loaded ahead, started on first need and kept for the process's life. Never
// destroyed: a decode may still be running on another thread as the process ends, and the
// helper ends by itself when this process's end closes its socket.
sys::HelperServer &loadedHelper()
{
    static sys::HelperServer *const helper
        = new sys::HelperServer(sys::privateProgramPath(DecodingHelperName), KeepHelperErrors);
    return *helper;
}

// Runs the request in a process forked from the helper loaded ahead, the bytes in a sealed
// memory file; else, when that helper cannot be started or was lost, in a helper started for
// this request alone.
sys::HelperRun run(const DecodeRequest &request)
{
    const qint64 limit = answerLimit(request);
    const std::chrono::milliseconds deadline = helperDeadline(request.budget.time);
    const int bytes = sys::sealedMemoryFile(request.bytes);
    if (bytes >= 0) {
        sys::HelperRun run = loadedHelper().run(
            encodeRequestHeader(request), bytes, limit, deadline, expectedAnswerSize);
        ::close(bytes);
        if (run.end != sys::HelperRun::End::NotStarted)
            return run;
    }
    return sys::runHelper(sys::privateProgramPath(DecodingHelperName), encodeRequest(request),
        limit, deadline, KeepHelperErrors);
}

// The answer to the request, or the reason the helper gave none.
std::optional<DecodeAnswer> ask(DecodeRequest request, DecodeProblem &problem)
{
    const HelperShare share;
    request.addressSpace = HelperAddressSpaceShare;
    const sys::HelperRun run = imaging::run(request);
    using End = sys::HelperRun::End;
    switch (run.end) {
    case End::NotStarted:
        problem = DecodeProblem::Unsupported;
        return std::nullopt;
    case End::TimedOut:
        problem = DecodeProblem::TooSlow;
        return std::nullopt;
    case End::Signalled:
        // The processor time it allows itself ran out.
        problem = run.signal == SIGXCPU ? DecodeProblem::TooSlow : DecodeProblem::Damaged;
        return std::nullopt;
    case End::TooMuchOutput:
        problem = DecodeProblem::Damaged;
        return std::nullopt;
    case End::Exited:
        break;
    }
    if (run.exitCode == HelperOutOfMemory) {
        problem = DecodeProblem::TooLarge;
        return std::nullopt;
    }
    if (run.exitCode == HelperCannotConfine) {
        // Never decoded unconfined: such a system cannot show these formats. Said once a run.
        static std::once_flag told;
        std::call_once(told, [] {
            qWarning("namecard: the picture decoder cannot confine itself (no seccomp here); "
                     "WebP, HEIC, AVIF, TIFF and SVG avatars are not shown");
        });
        problem = DecodeProblem::Unsupported;
        return std::nullopt;
    }
    std::optional<DecodeAnswer> answer
        = run.exitCode == 0 ? parseAnswer(run.output, request) : std::nullopt;
    problem = answer ? answer->problem : DecodeProblem::Damaged;
    return answer;
}

} // namespace

void warmDecodingHelper()
{
    loadedHelper().start();
}

bool namesDecodedApart(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString extension = path.mid(dot + 1).toLower();
    for (const PictureFormat &format : pictureFormats())
        if (format.decodedApart)
            for (const char *name : format.extensions)
                if (name && extension == QLatin1String(name))
                    return true;
    return false;
}

std::chrono::seconds helperProcessorTime(std::chrono::milliseconds decodeTime)
{
    return 2 * std::chrono::ceil<std::chrono::seconds>(decodeTime + HelperStart);
}

std::chrono::milliseconds helperDeadline(std::chrono::milliseconds decodeTime)
{
    return WallClockBackstop * (decodeTime + HelperStart);
}

namespace {

// The one picture a request of that kind answers with.
QImage onePicture(DecodeRequest::Kind kind, const QByteArray &bytes, QSize size,
    const DecodeBudget &budget, DecodeProblem &problem)
{
    DecodeRequest request;
    request.kind = kind;
    request.size = size;
    request.budget = budget;
    request.bytes = bytes;
    const std::optional<DecodeAnswer> answer = ask(std::move(request), problem);
    if (!answer || answer->images.empty())
        return {};
    return answer->images.front();
}

} // namespace

QImage decodeInHelper(
    const QByteArray &bytes, QSize drawnSize, const DecodeBudget &budget, DecodeProblem &problem)
{
    return onePicture(DecodeRequest::Kind::Picture, bytes, drawnSize, budget, problem);
}

QImage coveringInHelper(
    const QByteArray &bytes, QSize cover, const DecodeBudget &budget, DecodeProblem &problem)
{
    return onePicture(DecodeRequest::Kind::Covering, bytes, cover, budget, problem);
}

WebpFrames webpFramesInHelper(const QByteArray &bytes, QSize box, int maxFrames, int maxSide,
    qint64 maxTotalPixels, std::chrono::milliseconds time)
{
    DecodeRequest request;
    request.kind = DecodeRequest::Kind::WebpFrames;
    request.size = box;
    request.budget.time = time;
    request.maxFrames = maxFrames;
    request.maxSide = maxSide;
    request.maxTotalPixels = maxTotalPixels;
    request.bytes = bytes;
    DecodeProblem problem = DecodeProblem::None;
    std::optional<DecodeAnswer> answer = ask(std::move(request), problem);
    WebpFrames frames;
    if (answer) {
        frames.frames = std::move(answer->images);
        frames.delaysMs = std::move(answer->delaysMs);
    }
    return frames;
}

} // namespace imaging
