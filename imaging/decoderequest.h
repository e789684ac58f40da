#pragma once

#include "picturedecoder.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>
#include <vector>

namespace imaging {

// What the program asks of its decoding helper (the program "namecard-pictures") and what the
// helper answers, as plain bytes over the socket between them. The answer is read back as
// hostile: it comes from a process that has just read a hostile file.

// The helper's program, among the program's private modules.
inline constexpr char DecodingHelperName[] = "namecard-pictures";
// The exit status of a helper that ran out of the memory it allows itself.
inline constexpr int HelperOutOfMemory = 3;
// The exit status of a helper given a request it cannot read.
inline constexpr int HelperBadRequest = 4;
// The exit status of a helper that could not confine itself, and so decoded nothing.
inline constexpr int HelperCannotConfine = 5;

struct DecodeRequest
{
    enum class Kind : quint32 {
        // The first frame, as decodePicture gives it.
        Picture = 1,
        // The frames of an animated WebP, each stretched to size.
        WebpFrames = 2,
        // The first frame at the size that covers size with the picture's own shape, as
        // decodeCovering gives it.
        Covering = 3,
    };
    Kind kind = Kind::Picture;
    // The drawn size of a picture, the box a covering picture covers, the box of frames.
    QSize size;
    DecodeBudget budget;
    int maxFrames = 0;
    int maxSide = 0;
    qint64 maxTotalPixels = 0;
    // The address space the helper may map beyond what it has mapped once started: its share
    // of what all helpers running at once may take together.
    qint64 addressSpace = 0;
    QByteArray bytes;
};

struct DecodeAnswer
{
    DecodeProblem problem = DecodeProblem::None;
    // In premultiplied ARGB32.
    std::vector<QImage> images;
    std::vector<int> delaysMs;
};

// The request's header, whose last field is the length of the bytes that follow it.
inline constexpr qsizetype RequestHeaderSize = 96;

QByteArray encodeRequest(const DecodeRequest &request);
// The request's header alone, for bytes handed over apart from it (a sealed memory file).
QByteArray encodeRequestHeader(const DecodeRequest &request);
// The request's fields from its header; nothing when it is not one. The bytes are read after it.
std::optional<DecodeRequest> parseRequestHeader(const QByteArray &header, qint64 *byteCount);

QByteArray encodeAnswer(const DecodeAnswer &answer);
// The answer to the request, checked against what was asked: pictures no larger than the
// budget or the box allows, no more frames than asked for, every length exact.
std::optional<DecodeAnswer> parseAnswer(const QByteArray &bytes, const DecodeRequest &request);
// The whole answer's length as its first picture's header tells it (every frame of an animation
// has the box's size), to read it into room of that size; -1 when the start tells none. Only a
// guess for reserving room: the answer is checked as a whole by parseAnswer.
qint64 expectedAnswerSize(const QByteArray &start);
// The longest answer the request may have.
qint64 answerLimit(const DecodeRequest &request);

} // namespace imaging
