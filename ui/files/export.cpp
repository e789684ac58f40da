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
#include "filefilters.h"
#include "files.h"
#include "templatebackground.h"
#include "templates.h"
#include "windowmessages.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QSettings>
#include <QStandardPaths>
#include <QThreadPool>
#include <QVariant>
#include <memory>
#include <optional>

namespace ui {

using card::AnimatedCardSource;
using card::Card;
using card::CardFormat;
using card::CardMaker;
using card::CardRecipe;
using card::exportBytes;
using card::ExportResult;
using card::templateAt;
using card::TemplateBackground;
using card::templateBackground;
using card::templateTitle;
using card::模版信息;

namespace {

// The save dialog's last choice, kept between runs in the program's own settings file: the
// format's extension and the folder. The file is read back as hostile input: a value that is
// not one the dialog offers, or not a folder that is there, is passed over.
const QString FormatKey = QStringLiteral("save/format");
const QString FolderKey = QStringLiteral("save/folder");
// A settings file larger than this is someone else's: nothing of it is read.
constexpr qint64 SettingsFileLimit = 64 * 1024;
constexpr qsizetype FolderLengthLimit = 4096;

QString settingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/namecard/namecard.conf");
}

// The settings, or nothing when the file is there but not a regular file of a sane size.
std::optional<QVariant> readSetting(const QString &key)
{
    const QFileInfo file(settingsPath());
    if (!file.exists())
        return std::nullopt;
    if (!file.isFile() || file.size() > SettingsFileLimit)
        return std::nullopt;
    const QSettings settings(settingsPath(), QSettings::IniFormat);
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    return value;
}

// How many entries the save dialog has.
int entryCount(const QString &filter)
{
    return int(filter.split(QLatin1Char('|')).size() / 2);
}

// The dialog's entry of the last format saved in, counted from 0; the first (BMP) when none is
// remembered or the remembered one is not offered.
int rememberedEntry(const QString &filter)
{
    const std::optional<QVariant> value = readSetting(FormatKey);
    if (!value || value->typeId() != QMetaType::QString)
        return 0;
    const QString extension = value->toString();
    if (extension.isEmpty() || extension.size() > 8)
        return 0;
    for (int i = 0; i < entryCount(filter); ++i) {
        if (widgets::entryExtension(filter, i) == extension)
            return i;
    }
    return 0;
}

// The folder the last card was saved in, when it is still a folder; empty otherwise.
QString rememberedFolder()
{
    const std::optional<QVariant> value = readSetting(FolderKey);
    if (!value || value->typeId() != QMetaType::QString)
        return {};
    const QString folder = value->toString();
    if (folder.size() > FolderLengthLimit || !QDir::isAbsolutePath(folder)
        || folder.contains(QChar(0)) || !QFileInfo(folder).isDir())
        return {};
    return QDir::cleanPath(folder);
}

// Keeps the format the card was written in (as its dialog entry's extension) and its folder for
// the next save, in this run and the next ones. A settings file that cannot be written only
// means the next run starts on BMP again.
void rememberSave(const QString &path, CardFormat format)
{
    const QString filter = card::formats::saveFilter();
    QString extension;
    for (int i = 0; i < entryCount(filter) && extension.isEmpty(); ++i) {
        if (card::formats::formatFor(QStringLiteral("card"), i) == format)
            extension = widgets::entryExtension(filter, i);
    }
    const QFileInfo file(settingsPath());
    if (file.exists() && (!file.isFile() || file.size() > SettingsFileLimit))
        return;
    QSettings settings(settingsPath(), QSettings::IniFormat);
    if (!extension.isEmpty())
        settings.setValue(FormatKey, extension);
    settings.setValue(FolderKey, QFileInfo(path).absolutePath());
    settings.sync();
}

void reportFailure(CardUnits &units, const QString &path, const QString &reason)
{
    widgets::messageBox(units.画板1->window(), cardNotSavedText(path, reason));
}

// Tells the user what became of a written card; true when the card is in place. A card that
// replaced the old one but whose folder could not be synced is saved, only not known to be on
// the disk: the user hears exactly that, never that it was not saved.
bool reportWritten(
    CardUnits &units, const QString &path, CardFormat format, const ExportResult &result)
{
    switch (result.status) {
    case ExportResult::Status::Saved:
        break;
    case ExportResult::Status::SavedUnconfirmed:
        widgets::messageBox(units.画板1->window(), cardSavedUnconfirmedText(path, result.message));
        break;
    case ExportResult::Status::Failed:
        reportFailure(units, path, result.message);
        return false;
    }
    units.document.rememberCardFolder(path);
    rememberSave(path, format);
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
            if (reportWritten(units, path, CardFormat::Gif, written) && progress.saved)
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

QString 保存名片(CardUnits &units, const SaveProgress *progress)
{
    // A template whose background cannot be drawn makes no card, whatever the preview shows.
    if (const std::optional<模版信息> 模版 = templateAt(units.document.templatePosition())) {
        if (const TemplateBackground background = templateBackground(*模版); !background.usable()) {
            widgets::messageBox(units.画板1->window(),
                cardNotSavedTemplateText(
                    templateTitle(units.document.templatePosition()), background.problem));
            return {};
        }
    }
    CommonDialog &dialog = *units.通用对话框1;
    // Never the avatar's own file: a fresh name for the card, in the format and the folder of
    // the last card saved (in this run or an earlier one), BMP in the pictures folder at first.
    const QString filter = card::formats::saveFilter();
    const int entry = rememberedEntry(filter);
    QString extension = widgets::entryExtension(filter, entry);
    if (extension.isEmpty())
        extension = card::formats::extensionOf(card::formats::DefaultSaveFormat);
    QFileInfo suggested(units.document.suggestedCardPath(units.document.lines()[0]));
    QString name = suggested.completeBaseName() + QLatin1Char('.') + extension;
    QString folder = rememberedFolder();
    if (folder.isEmpty())
        folder = suggested.absolutePath();
    if (!dialog.show({.kind = FileDialogKind::Save,
            .filter = filter,
            .filterIndex = entry,
            .defaultExtension = extension,
            .fileName = QDir(folder).filePath(name)}))
        return {};

    const QString path = dialog.fileName();
    if (sys::sameFile(path, avatarPathIn(units))) {
        reportFailure(units, path, saveWouldReplaceAvatarText());
        return {};
    }
    const CardFormat format = card::formats::formatFor(path, dialog.filterIndex());
    if (format == CardFormat::Gif && progress) {
        saveGifInBackground(units, path, *progress);
        return {};
    }
    // The file keeps what the card is made of, so that it can be opened again.
    const CardRecipe recipe = cardRecipe(units);
    const ExportResult written = format == CardFormat::Gif
        ? exportGif(animatedCardSource(units), path, recipe)
        : exportBytes(path,
            CardMaker::encodeStill(
                units.显示画板->image(), format, recipe, imaging::PngEffort::Best));
    return reportWritten(units, path, format, written) ? path : QString();
}

} // namespace ui
