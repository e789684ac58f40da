#pragma once

#include <QString>

namespace widgets {

// The text without blanks at either end; blanks are Unicode white space, the full-width space
// of Chinese text included.
inline QString trim(const QString &text)
{
    return text.trimmed();
}

// Decimal digits of the number, with a minus sign where negative.
inline QString integerToText(long long number)
{
    return QString::number(number);
}

} // namespace widgets
