#include "defaultfont.h"

#include <QStringList>

namespace card {

QFont defaultFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"),
        QStringLiteral("WenQuanYi Bitmap Song")});
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    // The face carries hand-tuned bitmaps at this size; smoothing would blur them.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

} // namespace card
