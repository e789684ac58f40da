#include "export.h"

#include "animatedcard.h"
#include "cardexport.h"
#include "cardformats.h"
#include "cardmaker.h"
#include "commondialog.h"
#include "composition.h"
#include "dialoghost.h"
#include "drawingboard.h"
#include "editbox.h"
#include "files.h"
#include "templatebackground.h"
#include "templates.h"

#include <QComboBox>
#include <QDir>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <memory>

namespace {

void reportFailure(CardUnits &units, const QString &path, const QString &reason)
{
    widgets::messageBox(units.画板1->window(),
        QStringLiteral("名片没有保存到“%1”：%2").arg(QDir::toNativeSeparators(path), reason));
}

// Tells the user what became of a written card; true when the card is in place. A card that
// replaced the old one but whose folder could not be synced is saved, only not known to be on
// the disk: the user hears exactly that, never that it was not saved.
bool reportWritten(CardUnits &units, const QString &path, const ExportResult &result)
{
    switch (result.status) {
    case ExportResult::Status::Saved:
        break;
    case ExportResult::Status::SavedUnconfirmed:
        widgets::messageBox(units.画板1->window(),
            QStringLiteral("名片已保存到“%1”，但未能确认已写入磁盘：%2")
                .arg(QDir::toNativeSeparators(path), result.message));
        break;
    case ExportResult::Status::Failed:
        reportFailure(units, path, result.message);
        return false;
    }
    units.document.rememberCardFolder(path);
    return true;
}

ExportResult exportGif(
    const AnimatedCardSource &source, const QString &path, const CardRecipe &recipe)
{
    return exportBytes(path, CardMaker::encodeAnimated(source, recipe));
}

// Makes and writes the GIF on a pool thread. The window's thread only takes the card's source
// (one composition) and hears back when the file is on disk; the watcher lives in the preview
// frame, so nothing is reported to a window that is gone.
void saveGifInBackground(CardUnits &units, const QString &path, const SaveProgress &progress)
{
    const AnimatedCardSource source = animatedCardSource(units);
    const CardRecipe recipe = cardRecipe(units);
    auto promise = std::make_shared<QPromise<ExportResult>>();
    auto *watcher = new QFutureWatcher<ExportResult>(units.画板1);
    QObject::connect(
        watcher, &QFutureWatcherBase::finished, watcher, [&units, watcher, path, progress] {
            watcher->deleteLater();
            const ExportResult written = watcher->future().result();
            if (progress.working)
                progress.working(false);
            if (reportWritten(units, path, written) && progress.saved)
                progress.saved(path);
        });
    watcher->setFuture(promise->future());
    if (progress.working)
        progress.working(true);
    promise->start();
    QThreadPool::globalInstance()->start([promise, source, path, recipe] {
        promise->addResult(exportGif(source, path, recipe));
        promise->finish();
    });
}

} // namespace

AnimatedCardSource animatedCardSource(CardUnits &units)
{
    const QImage still = units.显示画板->image().copy();
    const std::optional<Card> card = cardIn(units);
    // The avatar of a card opened again is a still picture: the card as shown is the one frame.
    if (!card || showsOpenedAvatar(units)) {
        AnimatedCardSource source;
        source.card = still;
        source.avatarBox = avatarBox(units);
        return source;
    }
    return windowCardMaker().animatedSource(
        *card, still, units.document.shownAvatar().image().size());
}

QByteArray animatedCardGif(CardUnits &units)
{
    return animatedCardGif(animatedCardSource(units));
}

QString 保存名片(CardUnits &units, const SaveProgress *progress)
{
    // A template whose background cannot be drawn makes no card, whatever the preview shows.
    if (const std::optional<模版信息> 模版 = templateAt(units.组合框1->currentIndex() + 1)) {
        if (const TemplateBackground background = templateBackground(*模版); !background.usable()) {
            widgets::messageBox(units.画板1->window(),
                QStringLiteral("名片没有保存：模版“%1”不能使用：%2")
                    .arg(units.组合框1->currentText(), background.problem));
            return {};
        }
    }
    CommonDialog &dialog = *units.通用对话框1;
    // Never the avatar's own file: a fresh name for the card.
    if (!dialog.show({.kind = FileDialogKind::Save,
            .filter = cardformats::saveFilter(),
            .defaultExtension = cardformats::extensionOf(cardformats::DefaultSaveFormat),
            .fileName = units.document.suggestedCardPath(units.document.lines()[0])}))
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
    // The file keeps what the card is made of, so that it can be opened again.
    const CardRecipe recipe = cardRecipe(units);
    const ExportResult written = format == CardFormat::Gif
        ? exportGif(animatedCardSource(units), path, recipe)
        : exportBytes(path, CardMaker::encodeStill(
                units.显示画板->image(), format, recipe, imaging::PngEffort::Best));
    return reportWritten(units, path, written) ? path : QString();
}
