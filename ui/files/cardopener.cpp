#include "cardopener.h"

#include "cardunits.h"
#include "commondialog.h"
#include "composition.h"
#include "dialoghost.h"
#include "editbox.h"
#include "openedcard.h"
#include "templates.h"
#include "untrustedtext.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>

namespace {

const QString CardFilter
    = QStringLiteral("名片文件(*.png;*.gif;*.PNG;*.GIF)|*.png;*.gif;*.PNG;*.GIF|所有文件(*)|*");

} // namespace

CardOpener::CardOpener(QWidget *window, CardUnits &card)
    : QObject(window)
    , m_window(window)
    , m_card(card)
{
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
    const QString path = dialog.fileName();
    const OpenedCard opened = openCardFile(path);
    if (opened.status != OpenedCard::Status::Opened) {
        reportFailure(path, openFailureReason(opened.status));
        return;
    }
    apply(opened);
}

bool CardOpener::openIfCard(const QString &path)
{
    const OpenedCard opened = openCardFile(path);
    switch (opened.status) {
    case OpenedCard::Status::Opened:
        apply(opened);
        return true;
    case OpenedCard::Status::Damaged:
        reportFailure(path, openFailureReason(opened.status));
        return true;
    case OpenedCard::Status::NoFile:
    case OpenedCard::Status::NotACard:
    case OpenedCard::Status::Bitmap:
        break;
    }
    return false;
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
        widgets::messageBox(m_window,
            QStringLiteral("名片所用的模版“%1”没有安装，已换用第一个模版“%2”。")
                .arg(sys::isolateName(opened.recipe.templateName),
                    sys::isolateName(chooser.itemText(0))));
}

void CardOpener::reportFailure(const QString &path, const QString &reason)
{
    widgets::messageBox(m_window,
        QStringLiteral("无法打开名片“%1”：%2")
            .arg(sys::isolateName(QDir::toNativeSeparators(path)), reason));
}

#include "moc_cardopener.cpp"
