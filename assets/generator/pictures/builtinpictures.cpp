/*
 * Builds each built-in picture as encoded bytes paired with the file name it is saved under. Card
 * backgrounds are drawn and reduced to an indexed palette that keeps the frame and avatar-square
 * colours exact, then written as one-frame GIFs. The avatar frames are reduced together and
 * written as an animated GIF. The window icon goes through the 16-colour icon writer and the
 * checker tile through the JPEG writer.
 */
#include "builtinpictures.h"

#include "avatar.h"
#include "backgrounds.h"
#include "checkertile.h"
#include "gifwriter.h"
#include "icowriter.h"
#include "quantizer.h"
#include "windowicon.h"

#include <QPainter>

namespace pictures {

namespace {

QByteArray backgroundGif(BackgroundTheme theme)
{
    const QImage image = drawBackground(theme);
    imaging::QuantizeOptions options;
    options.exactColours = {backgroundFrameColour(), backgroundSquareColour()};
    imaging::IndexedPicture indexed = imaging::quantize(image, options);

    imaging::GifPicture gif;
    gif.width = indexed.width;
    gif.height = indexed.height;
    gif.palette = indexed.palette;
    // std::nullopt gives the single frame no frame control settings, unlike the avatar frames
    // below.
    gif.frames.push_back({std::move(indexed.indices), std::nullopt});
    return imaging::encodeGif(gif);
}

QByteArray avatarGif()
{
    // All frames share one palette, so they are reduced together, stacked in one tall picture.
    QImage strip(AvatarSide, AvatarSide * AvatarFrameCount, QImage::Format_RGB32);
    {
        QPainter painter(&strip);
        for (int phase = 0; phase < AvatarFrameCount; ++phase)
            painter.drawImage(0, phase * AvatarSide, drawAvatarFrame(phase));
    }
    imaging::QuantizeOptions options;
    // The last palette entry is left free so it can act as the transparent index 255 set below
    // without matching a colour the quantizer used.
    options.keepLastEntryFree = true;
    const imaging::IndexedPicture indexed = imaging::quantize(strip, options);

    constexpr int Transparent = 255;
    constexpr std::size_t FrameSize = std::size_t(AvatarSide) * AvatarSide;
    imaging::GifPicture gif;
    gif.width = AvatarSide;
    gif.height = AvatarSide;
    gif.palette = indexed.palette;
    gif.loopCount = 0;
    for (int phase = 0; phase < AvatarFrameCount; ++phase) {
        // Frame phase starts phase × FrameSize entries into the strip's indices; for example,
        // phase 2 begins after two whole frames of rows.
        const auto begin = indexed.indices.begin() + std::ptrdiff_t(FrameSize * std::size_t(phase));
        imaging::GifFrame frame;
        frame.indices.assign(begin, begin + std::ptrdiff_t(FrameSize));
        // Frames stay on screen, so later ones only need the pixels that change; the rest are
        // transparent and compress to almost nothing.
        if (phase > 0) {
            // This points into the unmodified indexed.indices, not into the previous frame after
            // masking, so each pixel is compared with what the preceding frame really shows.
            const auto previous = begin - std::ptrdiff_t(FrameSize);
            for (std::size_t i = 0; i < FrameSize; ++i) {
                if (frame.indices[i] == previous[std::ptrdiff_t(i)])
                    frame.indices[i] = Transparent;
            }
        }
        frame.control = imaging::GifFrameControl {10, 1, Transparent};
        gif.frames.push_back(std::move(frame));
    }
    return imaging::encodeGif(gif);
}

} // namespace

QList<EncodedPicture> builtinPictures()
{
    return {
        {QStringLiteral("模版背景1.gif"), backgroundGif(BackgroundTheme::Blue)},
        {QStringLiteral("模版背景2.gif"), backgroundGif(BackgroundTheme::Teal)},
        {QStringLiteral("模版背景3.gif"), backgroundGif(BackgroundTheme::Purple)},
        {QStringLiteral("模版背景4.gif"), backgroundGif(BackgroundTheme::NightSky)},
        {QStringLiteral("默认头像.gif"), avatarGif()},
        {QStringLiteral("窗口图标.ico"), encodeIcon(drawWindowIcon(), windowIconPalette())},
        {QStringLiteral("棋盘底图.jpg"), checkerTileJpeg()},
    };
}

} // namespace pictures
