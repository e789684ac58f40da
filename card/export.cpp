#include "export.h"

#include "commondialog.h"
#include "dialoghost.h"
#include "drawingboard.h"
#include "files.h"

#include <QDir>

void 保存名片(CardUnits &units)
{
    CommonDialog &dialog = *units.通用对话框1;
    dialog.setFilter(QStringLiteral("图片文件(*.bmp)|*.bmp"));
    dialog.setKind(FileDialogKind::Save);
    dialog.setDefaultExtension(QStringLiteral("bmp"));
    if (!dialog.show())
        return;

    const QByteArray bytes = units.显示画板->toBmp();
    const QString path = dialog.fileName();
    QString error;
    if (!runtime::writeFile(path, bytes, &error)) {
        runtime::messageBox(units.画板1->window(),
            QStringLiteral("名片没有保存到“%1”：%2").arg(QDir::toNativeSeparators(path), error));
    }
}
