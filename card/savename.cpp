#include "savename.h"

namespace card {

namespace {

// File names are limited to 255 bytes; leave room for the suffix and the dialog's own additions.
constexpr qsizetype MaxNicknameBytes = 180;

} // namespace

QString suggestedCardFileName(const QString &nickname)
{
    QString safe;
    for (const QChar c : nickname.trimmed()) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control
            || c.category() == QChar::Other_Format)
            continue;
        safe += c;
    }
    // Cut at whole characters (never inside a surrogate pair) until the name fits.
    while (safe.toUtf8().size() > MaxNicknameBytes) {
        safe.chop(1);
        if (!safe.isEmpty() && safe.back().isHighSurrogate())
            safe.chop(1);
    }
    safe = safe.trimmed();
    // "." and ".." would name folders.
    if (safe == QLatin1String(".") || safe == QLatin1String(".."))
        safe.clear();
    return safe + QStringLiteral("的名片.bmp").mid(safe.isEmpty() ? 1 : 0);
}

} // namespace card
