#include "cardlines.h"

namespace card {

std::optional<int> lineOfColumn(const QString &header)
{
    // Full-width letters, as in the card's own caption 联系ＱＱ, count as the ASCII ones.
    const QString key = header.trimmed().normalized(QString::NormalizationForm_KC);
    for (std::size_t i = 0; i < LineTable.size(); ++i) {
        if (key == QString::fromUtf8(LineTable[i].column)
            || key.compare(QLatin1String(LineTable[i].englishColumn), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return std::nullopt;
}

} // namespace card
