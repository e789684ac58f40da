#include "export.h"

#include "animatedcard.h"
#include "cardformats.h"
#include "commondialog.h"
#include "dialoghost.h"
#include "drawingboard.h"
#include "files.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Never the avatar the open dialog last chose: a save must not offer to replace it.
QString suggestedPath(const QString &lastSaved)
{
    if (!lastSaved.isEmpty())
        return QFileInfo(lastSaved).dir().filePath(QStringLiteral("名片.bmp"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
        .filePath(QStringLiteral("名片.bmp"));
}

QByteArray cardBytes(CardUnits &units, CardFormat format)
{
    switch (format) {
    case CardFormat::Bmp:
        return units.显示画板->toBmp();
    case CardFormat::Gif:
        return 名片GIF(units);
    case CardFormat::Png:
    case CardFormat::Jpeg:
        break;
    }
    return cardformats::encodeStill(units.显示画板->image(), format);
}

} // namespace

QString 保存名片(CardUnits &units)
{
    static QString lastSaved;
    CommonDialog &dialog = *units.通用对话框1;
    dialog.setFilter(cardformats::saveFilter());
    dialog.setFilterIndex(0);
    dialog.setKind(FileDialogKind::Save);
    dialog.setDefaultExtension(QStringLiteral("bmp"));
    dialog.setFileName(suggestedPath(lastSaved));
    if (!dialog.show())
        return {};

    const QString path = dialog.fileName();
    const QByteArray bytes = cardBytes(units, cardformats::formatFor(path, dialog.filterIndex()));
    QString error;
    if (bytes.isEmpty()) {
        error = QStringLiteral("名片图片没有生成");
    } else if (runtime::writeFile(path, bytes, &error)) {
        lastSaved = path;
        return path;
    }
    runtime::messageBox(units.画板1->window(),
        QStringLiteral("名片没有保存到“%1”：%2").arg(QDir::toNativeSeparators(path), error));
    return {};
}
