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
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <memory>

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

void reportFailure(CardUnits &units, const QString &path, const QString &reason)
{
    widgets::messageBox(units.画板1->window(),
        QStringLiteral("名片没有保存到“%1”：%2").arg(QDir::toNativeSeparators(path), reason));
}

const QString NothingMade = QStringLiteral("名片图片没有生成");

// What became of a save made off the window's thread: empty error when it is on disk.
struct Written
{
    QString error;
};

Written makeAndWriteGif(const AnimatedCardSource &source, const QString &path)
{
    const QByteArray bytes = animatedCardGif(source);
    if (bytes.isEmpty())
        return {NothingMade};
    QString error;
    if (!sys::writeFile(path, bytes, &error))
        return {error.isEmpty() ? QStringLiteral("写入失败") : error};
    return {};
}

// Makes and writes the GIF on a pool thread. The window's thread only takes the card's source
// (one composition) and hears back when the file is on disk; the watcher lives in the preview
// frame, so nothing is reported to a window that is gone.
void saveGifInBackground(CardUnits &units, const QString &path, const SaveProgress &progress)
{
    const AnimatedCardSource source = animatedCardSource(units);
    auto promise = std::make_shared<QPromise<Written>>();
    auto *watcher = new QFutureWatcher<Written>(units.画板1);
    QObject::connect(
        watcher, &QFutureWatcherBase::finished, watcher, [&units, watcher, path, progress] {
            watcher->deleteLater();
            const Written written = watcher->future().result();
            if (progress.working)
                progress.working(false);
            if (!written.error.isEmpty()) {
                reportFailure(units, path, written.error);
                return;
            }
            rememberCardFolder(path);
            if (progress.saved)
                progress.saved(path);
        });
    watcher->setFuture(promise->future());
    if (progress.working)
        progress.working(true);
    promise->start();
    QThreadPool::globalInstance()->start([promise, source, path] {
        promise->addResult(makeAndWriteGif(source, path));
        promise->finish();
    });
}

} // namespace

QString 保存名片(CardUnits &units, const SaveProgress *progress)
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
    if (sys::sameFile(path, units.编辑框5->text())) {
        reportFailure(units, path,
            QStringLiteral("那是头像所用的图片，保存会把它换成名片。请换一个文件名。"));
        return {};
    }
    const CardFormat format = cardformats::formatFor(path, dialog.filterIndex());
    if (format == CardFormat::Gif && progress) {
        saveGifInBackground(units, path, *progress);
        return {};
    }
    const QByteArray bytes = cardBytes(units, format);
    if (bytes.isEmpty()) {
        reportFailure(units, path, NothingMade);
        return {};
    }
    QString error;
    if (!sys::writeFile(path, bytes, &error)) {
        reportFailure(units, path, error);
        return {};
    }
    rememberCardFolder(path);
    return path;
}
