#include "export.h"

#include "animatedcard.h"
#include "cardformats.h"
#include "commondialog.h"
#include "composition.h"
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

// Tells the user what became of a written card; true when the card is in place. A card that
// replaced the old one but whose folder could not be synced is saved, only not known to be on
// the disk: the user hears exactly that, never that it was not saved.
bool reportWritten(CardUnits &units, const QString &path, const sys::SaveResult &result)
{
    switch (result.outcome) {
    case sys::SaveOutcome::Saved:
        break;
    case sys::SaveOutcome::SavedUnconfirmed:
        widgets::messageBox(units.画板1->window(),
            QStringLiteral("名片已保存到“%1”，但未能确认已写入磁盘：%2")
                .arg(QDir::toNativeSeparators(path), result.reason));
        break;
    case sys::SaveOutcome::Failed:
        reportFailure(
            units, path, result.reason.isEmpty() ? QStringLiteral("写入失败") : result.reason);
        return false;
    }
    rememberCardFolder(path);
    return true;
}

sys::SaveResult makeAndWriteGif(const AnimatedCardSource &source, const QString &path)
{
    const QByteArray bytes = animatedCardGif(source);
    if (bytes.isEmpty())
        return {sys::SaveOutcome::Failed, NothingMade};
    return sys::saveFile(path, bytes);
}

// Makes and writes the GIF on a pool thread. The window's thread only takes the card's source
// (one composition) and hears back when the file is on disk; the watcher lives in the preview
// frame, so nothing is reported to a window that is gone.
void saveGifInBackground(CardUnits &units, const QString &path, const SaveProgress &progress)
{
    const AnimatedCardSource source = animatedCardSource(units);
    auto promise = std::make_shared<QPromise<sys::SaveResult>>();
    auto *watcher = new QFutureWatcher<sys::SaveResult>(units.画板1);
    QObject::connect(
        watcher, &QFutureWatcherBase::finished, watcher, [&units, watcher, path, progress] {
            watcher->deleteLater();
            const sys::SaveResult written = watcher->future().result();
            if (progress.working)
                progress.working(false);
            if (reportWritten(units, path, written) && progress.saved)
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

AnimatedCardSource animatedCardSource(CardUnits &units)
{
    AnimatedCardSource source;
    source.card = units.显示画板->image().copy();
    source.avatarBox = avatarBox(units);
    if (source.avatarBox.isEmpty())
        return source;
    source.avatarPath = units.shownAvatarPath;
    // A clear avatar frame draws nothing over the background.
    QImage clear(source.avatarBox.size(), QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    if (composeCard(units, &clear))
        source.withoutAvatar = units.合成画板->image().copy();
    units.合成画板->clear();
    return source;
}

QByteArray animatedCardGif(CardUnits &units)
{
    return animatedCardGif(animatedCardSource(units));
}

QString 保存名片(CardUnits &units, const SaveProgress *progress)
{
    CommonDialog &dialog = *units.通用对话框1;
    // Never the avatar's own file: a fresh name for the card.
    if (!dialog.show({.kind = FileDialogKind::Save,
            .filter = cardformats::saveFilter(),
            .defaultExtension = QStringLiteral("bmp"),
            .fileName = suggestedCardPath(units.编辑框1->text())}))
        return {};

    const QString path = dialog.fileName();
    if (sys::sameFile(path, avatarPathIn(units))) {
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
    return reportWritten(units, path, sys::saveFile(path, bytes)) ? path : QString();
}
