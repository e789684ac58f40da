/*
 * Puts the template commands into the template chooser's right-click menu, enables them to suit
 * the template chosen, and carries out each one. Every change ends in reload, which refills 模版表
 * and the chooser through 初始化模版 and then chooses a template by its file path. Imports run on a
 * one-thread pool. A request counter lets only the newest import choose its template. Drops on the
 * chooser are caught by the event filter and go through offerImport. The maker dialog is opened
 * without waiting; its accepted signal triggers the reload.
 */
#include "templateactions.h"

#include "avatardrop.h"
#include "cardmessages.h"
#include "cardunits.h"
#include "commondialog.h"
#include "composition.h"
#include "dialoghost.h"
#include "drawingboard.h"
#include "editbox.h"
#include "files.h"
#include "offthread.h"
#include "picture.h"
#include "templatebackground.h"
#include "templatefile.h"
#include "templatemaker.h"
#include "templates.h"
#include "templatestore.h"
#include "untrustedtext.h"
#include "windowmessages.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QStandardPaths>

namespace ui {

using card::carriesTemplateSettings;
using card::deleteTemplate;
using card::exportTemplate;
using card::importTemplate;
using card::readTemplate;
using card::readTemplateHeader;
using card::renameTemplate;
using card::templateAt;
using card::TemplateBackground;
using card::templateBackground;
using card::TemplateChange;
using card::TemplateFileLimit;
using card::TemplateReading;
using card::模版信息;
using card::模版表;

namespace {

// The single local PNG file a drop carries, or empty.
QString droppedTemplate(const QMimeData *mime)
{
    // A drop of several files is refused outright, even if one of them is a template.
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return {};
    const QUrl url = mime->urls().constFirst();
    // Only a local file whose name ends in .png (in any case) passes. The content is not looked at
    // here; offerImport and the import check it.
    if (!url.isLocalFile()
        || !url.toLocalFile().endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        return {};
    return url.toLocalFile();
}

} // namespace

TemplateActions::TemplateActions(QWidget *window, CardUnits &card)
    : QObject(window)
    , m_window(window)
    , m_card(card)
{
    // With a single thread, imports run one after another in the order they were started.
    m_pool.setMaxThreadCount(1);
    m_import = new QAction(QStringLiteral("导入模版…"), this);
    m_rename = new QAction(QStringLiteral("重命名模版…"), this);
    m_delete = new QAction(QStringLiteral("删除模版"), this);
    m_make = new QAction(QStringLiteral("模版制作…"), this);
    m_edit = new QAction(QStringLiteral("编辑模版…"), this);
    m_export = new QAction(QStringLiteral("导出模版…"), this);
    // The export action gets an object name so it can be found by name; the other actions have
    // none.
    m_export->setObjectName(QStringLiteral("exportTemplateAction"));
    connect(m_import, &QAction::triggered, this, &TemplateActions::chooseImport);
    connect(m_rename, &QAction::triggered, this, &TemplateActions::renameChosen);
    connect(m_delete, &QAction::triggered, this, &TemplateActions::deleteChosen);
    connect(m_make, &QAction::triggered, this, [this] { openMaker(); });
    connect(m_edit, &QAction::triggered, this, [this] { editChosen(); });
    connect(m_export, &QAction::triggered, this, &TemplateActions::exportChosen);

    const QList<QAction *> actions {m_import, m_rename, m_delete, m_make, m_edit, m_export};
    QComboBox *chooser = m_card.组合框1;
    // ActionsContextMenu turns the six actions into the chooser's right-click menu, with no menu
    // code of its own.
    chooser->setContextMenuPolicy(Qt::ActionsContextMenu);
    chooser->addActions(actions);
    chooser->setAcceptDrops(true);
    chooser->setProperty(OwnDropsProperty, true);
    // Drag and drop events on the chooser come to eventFilter before the combo box handles them.
    chooser->installEventFilter(this);
    // Any change to the card's document runs chosenChanged again, so the actions follow the
    // template chosen.
    connect(&card.document, &CardDocument::changed, this, &TemplateActions::chosenChanged);
    // It is called once here so the actions are enabled correctly before the first change.
    chosenChanged();
}

QString TemplateActions::chosenPath() const
{
    // Document positions start at 1: position 1 is chooser index 0, as in chosenChanged and
    // reload. An empty string means there is no template, or one without a file path.
    const std::optional<模版信息> 模版 = templateAt(m_card.document.templatePosition());
    return 模版 ? 模版->filePath : QString();
}

void TemplateActions::chosenChanged()
{
    // A template whose background cannot be drawn is refused with its reason when chosen, and
    // the template before it stays chosen, with its card.
    QComboBox &chooser = *m_card.组合框1;
    // For example, index 2 is usable, so m_usableIndex is 2. The member picks index 3, whose
    // background cannot be drawn: the message is shown and the chooser goes back to 2. If no
    // usable template has been seen yet (m_usableIndex is -1), or the saved index is out of range,
    // the unusable one stays chosen and no message is shown.
    const int index = chooser.currentIndex();
    if (const std::optional<模版信息> 模版 = templateAt(index + 1)) {
        const TemplateBackground background = templateBackground(*模版);
        if (background.usable()) {
            m_usableIndex = index;
        } else if (m_usableIndex != index && m_usableIndex >= 0
            && m_usableIndex < chooser.count()) {
            widgets::messageBox(
                m_window, templateUnusableText(chooser.itemText(index), background.problem));
            // The return skips the enabling below; the actions keep the state they had for the
            // template restored here.
            chooser.setCurrentIndex(m_usableIndex);
            return;
        }
    }
    // Only the member's own templates can be renamed, changed or deleted.
    const bool own = !chosenPath().isEmpty();
    m_rename->setEnabled(own);
    m_delete->setEnabled(own);
    m_edit->setEnabled(own);
    m_export->setEnabled(own);
}

void TemplateActions::reload(const QString &chosenPath)
{
    // 初始化模版 rebuilds 模版表 and the chooser. The loop below then moves the document to the entry
    // whose file path matches.
    初始化模版(m_card);
    if (!chosenPath.isEmpty()) {
        // If several entries share the path, the last one wins. If none match, the position stays
        // where 初始化模版 left it.
        for (qsizetype i = 0; i < qsizetype(模版表.size()); ++i) {
            if (模版表[size_t(i)].filePath == chosenPath)
                m_card.document.setTemplatePosition(i + 1);
        }
    }
    // Called after the position is set, so the actions are enabled for the template now chosen.
    chosenChanged();
}

void TemplateActions::importFile(const QString &path)
{
    // Each import gets the next request number. Only a result whose number still equals
    // m_importRequest may choose its template.
    const quint64 request = ++m_importRequest;
    ++m_importsPending;
    runOffThread<TemplateChange>(
        m_pool, this,
        [path] {
            // This lambda runs on the pool's thread and captures the path by value. It only calls
            // card functions and returns a value; it does not touch the object.
            const TemplateChange imported = importTemplate(path);
            // Its background decoded here too, into the backgrounds kept: the window then draws
            // the template chosen without decoding it.
            if (imported.done()) {
                if (const TemplateReading reading = readTemplateHeader(imported.path);
                    reading.value)
                    templateBackground(*reading.value);
            }
            return imported;
        },
        [this, request](const TemplateChange &imported) {
            // The count drops on every finish, in any order, so importing() stays true until the
            // last import has come back.
            --m_importsPending;
            // Example: A is started as request 1, then B as request 2. A comes back first; 1 ≠ 2,
            // so A is only added to the list. When B comes back, B is chosen and announced.
            if (request == m_importRequest) {
                if (imported.done()) {
                    reload(imported.path);
                    if (m_notifier)
                        m_notifier(templateImportedText(imported.name));
                } else
                    widgets::messageBox(
                        m_window, templateNotImportedText(templateChangeText(imported)));
            } else if (imported.done()) {
                // A later import is on its way and will be chosen: this one is only listed.
                reload(chosenPath());
            }
            // The signal is sent for every import: a success, a refusal, or one overtaken by a
            // later import.
            emit importFinished();
        });
}

bool TemplateActions::offerImport(const QString &path)
{
    // Only the file's start, where a template's settings are, and then its header: the whole
    // file is read and checked by the import, off the window's thread.
    constexpr qint64 SettingsReach = 2 * card::TemplateSettingsLimit;
    // Only the first 2 × TemplateSettingsLimit bytes are read. When they carry no template
    // settings, false lets the caller deal with the file as an ordinary drop.
    if (!carriesTemplateSettings(sys::readFilePart(path, 0, SettingsReach)))
        return false;
    const TemplateReading reading = readTemplateHeader(path);
    // The file looked like a template, so true is returned even though it is refused. The drop is
    // then treated as handled.
    if (!reading.value) {
        widgets::messageBox(
            m_window, templateNotImportedText(templateProblemText(reading.problem)));
        return true;
    }
    // If the member declines, nothing is imported, yet true is still returned, because the file
    // was dealt with as a template.
    if (widgets::confirm(m_window, askImportTemplateText(reading.value->name)))
        importFile(path);
    return true;
}

void TemplateActions::exportChosen()
{
    const QString path = chosenPath();
    if (path.isEmpty())
        return;
    // The Pictures folder is proposed when it exists; otherwise the home folder is used.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    CommonDialog &dialog = *m_card.通用对话框1;
    // The dialog proposes the template's own file name inside that folder.
    if (!dialog.show({.kind = FileDialogKind::Save,
            .filter = QStringLiteral("模版图片(*.png)|*.png"),
            .defaultExtension = QStringLiteral("png"),
            .fileName = QDir(folder).filePath(QFileInfo(path).fileName())}))
        return;
    const TemplateChange exported = exportTemplate(path, dialog.fileName());
    // In place, but the folder could not be synced: said as it is, never as not exported.
    if (!exported.done() && !exported.path.isEmpty()) {
        widgets::messageBox(m_window, templateExportUnconfirmedText(exported.path, exported));
        return;
    }
    if (!exported.done()) {
        widgets::messageBox(m_window, templateNotExportedText(exported));
        return;
    }
    if (m_notifier)
        m_notifier(templateExportedText(exported.name, exported.path));
}

void TemplateActions::chooseImport()
{
    CommonDialog &dialog = *m_card.通用对话框1;
    if (!dialog.show(
            {.kind = FileDialogKind::Open, .filter = QStringLiteral("模版图片(*.png)|*.png")}))
        return;
    // The dialog's choice goes straight to importFile, with no confirmation. The import's own
    // checks refuse a file that is not a template.
    importFile(dialog.fileName());
}

void TemplateActions::renameChosen()
{
    const QString path = chosenPath();
    const std::optional<模版信息> 模版 = templateAt(m_card.document.templatePosition());
    // Both come from the same position; the check on both guards against a template that has no
    // file path.
    if (path.isEmpty() || !模版)
        return;
    const std::optional<QString> name
        = widgets::askText(m_window, askTemplateNameText(), 模版->name);
    // A cancelled dialog or an unchanged name does nothing. The comparison is made before
    // trimming, so a name that differs only by spaces still reaches renameTemplate, trimmed.
    if (!name || *name == 模版->name)
        return;
    const TemplateChange renamed = renameTemplate(path, name->trimmed());
    if (!renamed.done()) {
        widgets::messageBox(m_window, templateNotRenamedText(renamed));
        return;
    }
    // The file is named after the template now.
    reload(renamed.path);
}

void TemplateActions::deleteChosen()
{
    const QString path = chosenPath();
    const std::optional<模版信息> 模版 = templateAt(m_card.document.templatePosition());
    if (path.isEmpty() || !模版)
        return;
    if (!widgets::confirm(m_window, askDeleteTemplateText(模版->name)))
        return;
    const TemplateChange deleted = deleteTemplate(path);
    if (!deleted.done()) {
        widgets::messageBox(m_window, templateNotDeletedText(deleted));
        return;
    }
    // Without a path, reload leaves the choice to 初始化模版, which per the header is the first
    // template.
    reload();
}

void TemplateActions::showMaker(TemplateMaker *maker)
{
    // The dialog deletes itself once closed. When it is accepted, the template it saved is
    // reloaded and chosen.
    maker->setAttribute(Qt::WA_DeleteOnClose);
    connect(maker, &QDialog::accepted, this, [this, maker] { reload(maker->savedPath()); });
    // open() shows the dialog window-modal and returns at once, which is why the pointer can be
    // handed back to the caller.
    maker->open();
}

TemplateMaker *TemplateActions::openMaker()
{
    auto *maker = new TemplateMaker(m_window, m_card.document.lines(), m_card.合成画板->font());
    showMaker(maker);
    return maker;
}

TemplateMaker *TemplateActions::editChosen()
{
    const QString path = chosenPath();
    if (path.isEmpty())
        return nullptr;
    // The file as it is now, read whole and checked again: it may have changed since start.
    const std::optional<sys::FileContents> contents = sys::readRegularFile(path, TemplateFileLimit);
    const TemplateReading reading
        = contents ? readTemplate(contents->bytes, true) : TemplateReading {};
    const QImage background
        = reading.value ? imaging::loadPicture(reading.value->背景图片).image() : QImage();
    // Either failure gives the same message: the file or its header cannot be read, or its
    // background picture does not decode. reading.problem may be None in the first case;
    // templateNotEditableText turns None into FileUnreadable.
    if (!reading.value || background.isNull()) {
        widgets::messageBox(m_window, templateNotEditableText(reading.problem));
        return nullptr;
    }
    模版信息 editing = *reading.value;
    // readTemplate was given only bytes, so the path is set here. The maker saves back to this
    // path.
    editing.filePath = path;
    auto *maker = new TemplateMaker(
        m_window, m_card.document.lines(), m_card.合成画板->font(), editing, background);
    showMaker(maker);
    return maker;
}

bool TemplateActions::eventFilter(QObject *watched, QEvent *event)
{
    // Only the chooser's events are looked at; anything else goes on to its normal handling.
    if (watched != m_card.组合框1)
        return false;
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto *drag = static_cast<QDropEvent *>(event);
        // When the drag is not a single .png file, returning false leaves it to the combo box's
        // own handling.
        if (droppedTemplate(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString path = droppedTemplate(drop->mimeData());
        if (path.isEmpty())
            return false;
        drop->acceptProposedAction();
        // A template is offered as from anywhere on the window; any other file is refused
        // with the reason.
        if (!offerImport(path))
            importFile(path);
        return true;
    }
    return false;
}

} // namespace ui
