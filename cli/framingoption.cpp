/*
 * Parses the avatar framing option into a card::AvatarFraming. The value is split at commas, and
 * each part is trimmed and lowercased, then matched against the English or Chinese words for fit
 * and corners, or read as a zoom= or pan= number. The first wrong part ends parsing. Its reason,
 * the whole value and the offending part then go into the caller's fault, when one is given. Zoom
 * and pan are accepted only together with a crop fit.
 */
#include "framingoption.h"

#include <QStringList>
#include <cmath>

using card::AvatarCorners;
using card::AvatarFit;
using card::AvatarFraming;
using card::MaxAvatarZoom;
using card::MinAvatarZoom;

namespace cli {

namespace {

// A number within [low, high], or nothing.
std::optional<double> numberWithin(const QString &text, double low, double high)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // isfinite turns away infinities and NaN; a NaN would otherwise slip past both range
    // comparisons, since every comparison with it is false.
    if (!ok || !std::isfinite(value) || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<AvatarFraming> framingNamed(const QString &value, FramingFault *fault)
{
    // The fault is filled only when the caller passed one, so a null pointer just gets the empty
    // result.
    const auto wrong
        = [&](FramingProblem problem, const QString &part = {}) -> std::optional<AvatarFraming> {
        if (fault)
            *fault = {problem, value, part};
        return std::nullopt;
    };
    AvatarFraming framing;
    if (value.trimmed().isEmpty())
        return framing;
    // A value longer than any good one is not looked at.
    if (value.size() > 100)
        return wrong(FramingProblem::TooLong);
    bool fitGiven = false;
    bool cornersGiven = false;
    bool placed = false;
    for (const QString &raw : value.split(QLatin1Char(','))) {
        const QString part = raw.trimmed().toLower();
        // A second fit word gives false, even the same word again, so "crop,crop" is a
        // RepeatedPart.
        const auto setFit = [&](AvatarFit fit) {
            if (fitGiven)
                return false;
            fitGiven = true;
            framing.fit = fit;
            return true;
        };
        const auto setCorners = [&](AvatarCorners corners) {
            if (cornersGiven)
                return false;
            cornersGiven = true;
            framing.corners = corners;
            return true;
        };
        // Stays true for zoom and pan, so those may repeat and the last one wins.
        bool taken = true;
        if (part == QLatin1String("stretch") || part == QStringLiteral("拉伸")
            || part == QStringLiteral("拉伸填满"))
            taken = setFit(AvatarFit::Stretch);
        else if (part == QLatin1String("crop") || part == QStringLiteral("裁剪")
            || part == QStringLiteral("裁剪填满"))
            taken = setFit(AvatarFit::Crop);
        else if (part == QLatin1String("square") || part == QStringLiteral("直角"))
            taken = setCorners(AvatarCorners::Square);
        else if (part == QLatin1String("rounded") || part == QStringLiteral("圆角"))
            taken = setCorners(AvatarCorners::Rounded);
        else if (part == QLatin1String("circle") || part == QStringLiteral("圆形"))
            taken = setCorners(AvatarCorners::Circle);
        else if (part.startsWith(QLatin1String("zoom="))) {
            const std::optional<double> zoom
                = numberWithin(part.mid(5), MinAvatarZoom, MaxAvatarZoom);
            if (!zoom)
                return wrong(FramingProblem::BadZoom);
            framing.zoom = *zoom;
            placed = true;
        } else if (part.startsWith(QLatin1String("pan="))) {
            // "pan=0.3" has no second value, and value(1) then gives an empty string that fails to
            // parse; "pan=1:2:3" fails the size check.
            const QStringList xy = part.mid(4).split(QLatin1Char(':'));
            const std::optional<double> x = numberWithin(xy.value(0), 0.0, 1.0);
            const std::optional<double> y = numberWithin(xy.value(1), 0.0, 1.0);
            if (xy.size() != 2 || !x || !y)
                return wrong(FramingProblem::BadPan);
            framing.pan = QPointF(*x, *y);
            placed = true;
        } else
            return wrong(FramingProblem::UnknownPart, raw.trimmed());
        if (!taken)
            return wrong(FramingProblem::RepeatedPart, raw.trimmed());
    }
    // Checked after every part, so order does not matter: "zoom=2,crop" passes, while
    // "zoom=2,stretch" fails.
    if (placed && framing.fit != AvatarFit::Crop)
        return wrong(FramingProblem::PlacedWithoutCrop);
    return framing;
}

} // namespace cli
