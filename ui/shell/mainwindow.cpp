#include "mainwindow.h"

#include "afterfirstpaint.h"
#include "assets.h"
#include "avatardrop.h"
#include "avatarproblem.h"
#include "cardactions.h"
#include "cardboards.h"
#include "carddrag.h"
#include "cardformats.h"
#include "cardopener.h"
#include "commondialog.h"
#include "composition.h"
#include "dialoghost.h"
#include "documentbinding.h"
#include "drawingboard.h"
#include "editbox.h"
#include "export.h"
#include "fieldhints.h"
#include "filefilters.h"
#include "files.h"
#include "framingcontrols.h"
#include "framingmenu.h"
#include "helperdecoding.h"
#include "picturecache.h"
#include "previewaccess.h"
#include "previewanimation.h"
#include "previewframing.h"
#include "savednotice.h"
#include "shapebox.h"
#include "templateactions.h"
#include "templates.h"
#include "tuneswitch.h"
#include "webviewfactory.h"
#include "windowmessages.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>

namespace ui {

MainWindow::MainWindow(MainWindowOptions options)
    : m_options(std::move(options))
    , m_authorPage(addresses::authorPage(m_options.authorPage))
{
    buildLayout();
    // The width follows the settings panel, so maximizing would only stretch an empty strip.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    m_tuneSwitch = new TuneSwitch(this, 外形框2);
    m_framingControls = new FramingControls(m_card);
    orderTabStops();

    connect(按钮1, &QPushButton::clicked, this, &MainWindow::saveAndNotify);
    connect(按钮2, &QPushButton::clicked, this, &MainWindow::选择头像);

    m_actions = new CardActions(this, m_card, 按钮1, 按钮2);
    m_templateActions = new TemplateActions(this, m_card);
    m_avatarDrop = new AvatarDrop(this, m_card.编辑框5);
    m_cardOpener = new CardOpener(this, m_card);
    m_avatarDrop->setTemplateImporter(
        [this](const QString &path) { return m_templateActions->offerImport(path); });
    m_avatarDrop->setCardOpener(
        [this](const QString &path) { return m_cardOpener->openIfCard(path); });
    // In the preview's menu after saving, and in the window's own menu (a right click where no
    // unit has a menu of its own) with every command of the window.
    addAction(m_cardOpener->openAction());
    m_card.画板1->addAction(m_cardOpener->openAction());
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // The member's templates, in the window's own menu as in the chooser's.
    auto *templatesSeparator = new QAction(this);
    templatesSeparator->setSeparator(true);
    addAction(templatesSeparator);
    addActions({m_templateActions->importAction(), m_templateActions->renameAction(),
        m_templateActions->deleteAction(), m_templateActions->makeAction(),
        m_templateActions->editAction(), m_templateActions->exportAction()});
    m_cardDrag = new CardDrag(m_card);
    m_previewAccess = new PreviewAccess(m_card);
    m_previewAnimation = new PreviewAnimation(m_card);
    m_framingMenu = new FramingMenu(this, m_card);
    m_previewFraming = new PreviewFraming(m_card);
    new FieldHints(m_card);
    // Under the buttons, above the links.
    m_avatarProblem = new AvatarProblem(外形框1, m_card);
    m_avatarProblem->setGeometry(8, 233, 204, 18);
    // The same place in the window's own coordinates, so that a longer note can lie over the
    // links for the moment it shows.
    m_savedNotice = new SavedNotice(this);
    m_savedNotice->place(QRect(外形框1->pos() + QPoint(8, 233), QSize(204, 38)));
    // An imported or exported template is confirmed there as well.
    m_templateActions->setNotifier([this](const QString &text) { m_savedNotice->showNote(text); });
}

MainWindow::~MainWindow() = default;

void MainWindow::准备窗口()
{
    makeCardBoards(m_card);
    m_previewAccess->cardBoardsMade();
    setTabOrder(m_card.画板1, m_framingControls->cropButton());
    setTabOrder(m_framingControls->cropButton(), m_framingControls->zoomOutButton());
    setTabOrder(m_framingControls->zoomOutButton(), m_framingControls->zoomInButton());

    // The edit boxes' events are routed to 编辑框1, whose handler writes the card's document;
    // each change of the document composes the card.
    connectCardDocument(m_card);

    // Typing at start goes into the first field of the focus order; without this Qt would
    // hand the focus to whichever unit takes it first once the window is active.
    m_card.编辑框1->setFocus(Qt::OtherFocusReason);
    show();
    // Nothing may compose before the window is shown; the first activation builds the
    // templates. A display without a window manager may never activate the window, so the
    // first turn of the event loop counts as well.
    QTimer::singleShot(0, this, &MainWindow::onFirstActivation);
}

void MainWindow::onFirstActivation()
{
    if (m_activated)
        return;
    m_activated = true;
    初始化模版(m_card);
    // Size changes are followed from here on. The first card is centred in the preview frame
    // as laid out, so the whole of it shows above the web view.
    调整布局();

    // Starting the web engine takes the better part of a second and holds the event loop; the
    // card goes on screen first, also when a window manager maps the window only later.
    runAfterFirstPaint(m_card.显示画板, [this] { afterFirstCardShown(); });
}

void MainWindow::afterFirstCardShown()
{
    // The web engine first: starting, it sets environment variables, and the tune's thread
    // reads them when it opens the sound device (a read beside a write can crash).
    buildWebView();
    if (m_options.backgroundMusic)
        m_tuneSwitch->start(assets::bytes(QStringLiteral("背景曲")), m_options.tuneOutput);
    // The rarer avatar formats' decoder loads now, so that the first such avatar shows soon.
    imaging::warmDecodingHelper();
}

void MainWindow::saveAndNotify()
{
    SaveProgress progress;
    progress.working = [this](bool working) {
        m_actions->showSaving(working);
    };
    progress.saved = [this](const QString &path) {
        m_savedNotice->showSaved(path);
    };
    const QString path = 保存名片(m_card, &progress);
    if (!path.isEmpty())
        m_savedNotice->showSaved(path);
}

void MainWindow::选择头像()
{
    // Opens beside the current avatar, or else in the pictures folder.
    const QString avatar = avatarPathIn(m_card);
    const bool beside = sys::fileExists(avatar);
    CommonDialog &dialog = *m_card.通用对话框1;
    if (!dialog.show({.kind = FileDialogKind::Open,
            .filter = card::formats::avatarFilter(),
            // Every format first, so that a PNG, WebP or HEIC photo shows without changing it.
            .filterIndex = std::max(0,
                widgets::entryIndex(card::formats::avatarFilter(),
                    QString::fromUtf8(card::formats::AllPicturesEntry))),
            .fileName = beside ? avatar : QString(),
            .directory = beside
                ? QFileInfo(avatar).absolutePath()
                : QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)}))
        return;
    // The edit box's content-changed event composes the card.
    m_card.编辑框5->setText(dialog.fileName());
}

void MainWindow::致谢道别()
{
    widgets::messageBox(this, farewellText());
    widgets::openWebAddress(m_authorPage);
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && m_card.显示画板)
        onFirstActivation();
    return QWidget::event(event);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_activated)
        调整布局();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    致谢道别();
    event->accept();
}

} // namespace ui

#include "moc_mainwindow.cpp"
