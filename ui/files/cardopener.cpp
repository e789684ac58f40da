#include "cardopener.h"

#include "cardmessages.h"
#include "cardunits.h"
#include "commondialog.h"
#include "composition.h"
#include "dialoghost.h"
#include "editbox.h"
#include "files.h"
#include "offthread.h"
#include "openedcard.h"
#include "templates.h"
#include "untrustedtext.h"
#include "windowmessages.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>

namespace ui {

using card::avatarBoxOf;
using card::avatarCutFrom;
using card::chooserIndexFor;
using card::openCardFile;
using card::OpenedCard;
using card::openFailureReason;
using card::templateAt;
using card::模版信息;

namespace {

const QString CardFilter
    = QStringLiteral("名片文件(*.png;*.gif;*.PNG;*.GIF)|*.png;*.gif;*.PNG;*.GIF|所有文件(*)|*");

} // namespace

CardOpener::CardOpener(QWidget *window, CardUnits &card)
    : QObject(window)
    , m_window(window)
    , m_card(card)
    , m_reader(&openCardFile)
{
    // One file at a time: a later one waits for the thread, and is the one that is applied.
    m_pool.setMaxThreadCount(1);
    setObjectName(QStringLiteral("cardOpener"));
    m_open = new QAction(QStringLiteral("打开名片…"), window);
    m_open->setObjectName(QStringLiteral("openCardAction"));
    // Ctrl+O already chooses the avatar.
    m_open->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    m_open->setToolTip(QStringLiteral("打开本程序保存的 PNG 或 GIF 名片，接着修改 (%1)")
                           .arg(m_open->shortcut().toString(QKeySequence::NativeText)));
    connect(m_open, &QAction::triggered, this, &CardOpener::chooseAndOpen);
    // The empty avatar box says whose avatar the card shows, until a picture is named there.
    connect(card.编辑框5, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!text.isEmpty())
            m_card.编辑框5->setPlaceholderText({});
    });
}

void CardOpener::chooseAndOpen()
{
    CommonDialog &dialog = *m_card.通用对话框1;
    // Where cards are saved.
    const QString folder = QFileInfo(m_card.document.suggestedCardPath({})).absolutePath();
    if (!dialog.show({.kind = FileDialogKind::Open, .filter = CardFilter, .directory = folder}))
        return;
    start(dialog.fileName(), Unknown::Report);
}

void CardOpener::open(const QString &path)
{
    start(path, Unknown::Report);
}

bool CardOpener::openIfCard(const QString &path)
{
    // A card of ours carries its recipe right after the PNG's header or just before the GIF's
    // end: a file without the recipe's name there is a picture, the avatar at once. Only these
    // small parts are read here, as hostile as the rest (no FIFO holds the window).
    constexpr qint64 Sniffed = 64 * 1024;
    const QByteArray head = sys::readFilePart(path, 0, Sniffed);
    bool mayBeCard = false;
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        mayBeCard = head.contains(card::metadata::PngKeyword);
    else if (head.startsWith("GIF8"))
        mayBeCard
            = sys::readFilePart(path, -(card::metadata::MaxRecipeBytes + Sniffed), Sniffed * 2)
                  .contains(card::metadata::GifIdentifier);
    if (!mayBeCard)
        return false;
    start(path, Unknown::AsAvatar);
    return true;
}

void CardOpener::start(const QString &path, Unknown unknown)
{
    const quint64 request = ++m_request;
    ++m_pending;
    runOffThread<OpenedCard>(
        m_pool, this, [reader = m_reader, path] { return reader(path); },
        [this, request, path, unknown](
            const OpenedCard &opened) { arrived(request, path, unknown, opened); });
}

void CardOpener::arrived(
    quint64 request, const QString &path, Unknown unknown, const OpenedCard &opened)
{
    --m_pending;
    // A card asked for later has the last word.
    if (request == m_request) {
        switch (opened.status) {
        case OpenedCard::Status::Opened:
            apply(opened);
            break;
        case OpenedCard::Status::NoFile:
        case OpenedCard::Status::NotACard:
        case OpenedCard::Status::Bitmap:
            if (unknown == Unknown::AsAvatar) {
                m_card.编辑框5->setText(path);
                break;
            }
            [[fallthrough]];
        case OpenedCard::Status::Damaged:
        case OpenedCard::Status::TooLarge:
            reportFailure(path, openFailureReason(opened.status));
            break;
        }
    }
    emit finished();
}

void CardOpener::apply(const OpenedCard &opened)
{
    QComboBox &chooser = *m_card.组合框1;
    QStringList names;
    for (int i = 0; i < chooser.count(); ++i)
        names << chooser.itemText(i);
    int index = chooserIndexFor(opened.recipe, names);
    const bool missing = index < 0;
    if (missing)
        index = 0;
    const std::optional<模版信息> 模版 = templateAt(index + 1);
    if (!模版)
        return;

    // One change of the card: the lines, the template, the shrinking and the avatar cut from
    // the card, which a picture chosen later replaces. That avatar is already framed as the card
    // showed it: stretched into its box with square corners it stays exactly that, where
    // cropping or rounding would frame it a second time.
    m_card.document.openCard(opened.recipe.lines, index + 1, opened.recipe.shrinkToFit,
        Picture(avatarCutFrom(opened.card, avatarBoxOf(*模版))));
    m_card.编辑框5->setPlaceholderText(QStringLiteral("名片上的头像（选择图片即可替换）"));

    if (missing)
        widgets::messageBox(
            m_window, cardTemplateMissingText(opened.recipe.templateName, chooser.itemText(0)));
}

void CardOpener::reportFailure(const QString &path, const QString &reason)
{
    widgets::messageBox(m_window, cardNotOpenedText(path, reason));
}

} // namespace ui

#include "moc_cardopener.cpp"
