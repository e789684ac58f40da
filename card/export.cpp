#include "export.h"

#include "animatedcard.h"
#include "cardformats.h"
#include "commondialog.h"
#include "dialoghost.h"
#include "drawingboard.h"
#include "editbox.h"
#include "files.h"
#include "savename.h"

#include <QDir>

namespace {

QByteArray cardBytes(CardUnits &units, CardFormat format)
{
    switch (format) {
    case CardFormat::Bmp:
        return units.显示画板->toBmp();
    case CardFormat::Gif:
        return animatedCardGif(units);
    case CardFormat::Png:
    case CardFormat::Jpeg:
        break;
    }
    return cardformats::encodeStill(units.显示画板->image(), format);
}

} // namespace

QString 保存名片(CardUnits &units)
{
    CommonDialog &dialog = *units.通用对话框1;
    dialog.setFilter(cardformats::saveFilter());
    dialog.setFilterIndex(0);
    dialog.setKind(FileDialogKind::Save);
    dialog.setDefaultExtension(QStringLiteral("bmp"));
    // The dialog keeps its last path, which after choosing an avatar is the avatar's own file.
    dialog.setFileName(suggestedCardPath(units.编辑框1->text()));
    if (!dialog.show())
        return {};

    const QString path = dialog.fileName();
    const auto report = [&](const QString &reason) {
        widgets::messageBox(units.画板1->window(),
            QStringLiteral("名片没有保存到“%1”：%2").arg(QDir::toNativeSeparators(path), reason));
    };
    if (sys::sameFile(path, units.编辑框5->text())) {
        report(QStringLiteral("那是头像所用的图片，保存会把它换成名片。请换一个文件名。"));
        return {};
    }
    const QByteArray bytes = cardBytes(units, cardformats::formatFor(path, dialog.filterIndex()));
    if (bytes.isEmpty()) {
        report(QStringLiteral("名片图片没有生成"));
        return {};
    }
    QString error;
    if (!sys::writeFile(path, bytes, &error)) {
        report(error);
        return {};
    }
    rememberCardFolder(path);
    return path;
}
