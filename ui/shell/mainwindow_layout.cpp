// The window's units as the layout fixes them: kinds, places, sizes, texts, colours and fonts.
// Units are created from the bottom of the stacking order up, since a later sibling lies above
// an earlier one.

#include "assets.h"
#include "cardrenderer.h"
#include "choicebox.h"
#include "commondialog.h"
#include "drawingboard.h"
#include "editbox.h"
#include "framingcontrols.h"
#include "hyperlinkbox.h"
#include "label.h"
#include "mainwindow.h"
#include "shapebox.h"
#include "tuneswitch.h"
#include "webviewfactory.h"
#include "windowaccessible.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

namespace ui {

namespace {

const QColor silver(192, 192, 192);
// Where the web view stands whatever the window's size.
constexpr QRect WebViewArea(8, 192, 392, 224);
const QColor titleBand(236, 236, 236);
const QString TemplateCaption = QStringLiteral("名片模版");
const QString AvatarCaption = QStringLiteral("头像图片");

template <typename Unit> Unit *makeUnit(QWidget *parent, const char *name, QRect geometry)
{
    auto *unit = new Unit(parent);
    unit->setObjectName(QString::fromUtf8(name));
    unit->setGeometry(geometry);
    return unit;
}

QFont titleFont(const QFont &base)
{
    QFont font = base;
    font.setWeight(QFont::Bold);
    return font;
}

EditBox *makeEditBox(QWidget *frame, const char *name, QRect geometry, const QString &text)
{
    auto *box = makeUnit<EditBox>(frame, name, geometry);
    box->setMaxLength(100);
    box->setText(text);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    box->setPalette(palette);
    return box;
}

Label *makeTitleBar(QWidget *frame, const char *name, const QString &text)
{
    auto *title = makeUnit<Label>(frame, name, QRect(1, 1, 218, 18));
    title->setFont(titleFont(title->font()));
    title->setBandColor(titleBand);
    title->setText(text);
    return title;
}

} // namespace

void MainWindow::buildLayout()
{
    installWindowAccessible();
    setWindowTitle(QStringLiteral("映笺坊——苇舟"));
    setWindowIcon(QIcon(QPixmap::fromImage(assets::windowIcon())));
    move(50, 50);
    // Laid out for a client area 426 high; the width is fitted to the settings frame.
    resize(635, 426);

    外形框1 = makeUnit<ShapeBox>(this, "外形框1", QRect(407, 8, 220, 312));
    外形框1->setLineColor(silver);
    外形框2 = makeUnit<ShapeBox>(this, "外形框2", QRect(408, 320, 220, 98));
    外形框2->setLineColor(silver);
    // A screen reader names a frame as its title bar does.
    外形框1->setAccessibleName(QStringLiteral("名片设置"));
    外形框2->setAccessibleName(QStringLiteral("关于本程序"));

    m_card.画板1 = makeUnit<DrawingBoard>(this, "画板1", QRect(8, 8, 392, 184));
    // The web view lies above the preview frame once the frame reaches down past it: the card
    // is seen, and placed, in the part above the web view only.
    m_card.previewRoom = QSize(m_card.画板1->width(), WebViewArea.top() - m_card.画板1->y());
    m_card.画板1->setBackgroundPicture(assets::bytes(QStringLiteral("棋盘底图")));
    m_card.画板1->setFocusPolicy(Qt::NoFocus);

    超级链接框3 = makeUnit<HyperlinkBox>(this, "超级链接框3", QRect(424, 280, 92, 24));
    超级链接框3->setCaption(QStringLiteral("技术论坛"));
    超级链接框3->setTarget(m_authorPage);
    超级链接框3->setColors(QColor(0, 0, 255), QColor(49, 106, 197));
    超级链接框7 = makeUnit<HyperlinkBox>(this, "超级链接框7", QRect(528, 280, 85, 24));
    超级链接框7->setCaption(QStringLiteral("云径论坛"));
    超级链接框7->setTarget(addresses::forumPage(m_options.forumPage));
    超级链接框7->setColors(QColor(255, 128, 0), QColor(255, 0, 0));
    // Read aloud, the links say what they do rather than spell out an address.
    超级链接框3->setAccessibleDescription(QStringLiteral("在浏览器中打开作者主页"));
    超级链接框7->setAccessibleDescription(QStringLiteral("在浏览器中打开论坛主页"));

    m_card.通用对话框1 = new CommonDialog(this);
    m_card.通用对话框1->setObjectName(QStringLiteral("通用对话框1"));

    buildSettingsFrame();
    buildAboutFrame();
}

void MainWindow::buildSettingsFrame()
{
    标签1 = makeUnit<Label>(外形框1, "标签1", QRect(4, 28, 69, 156));
    标签1->setTextColor(QColor(128, 128, 0));
    // The card's five line captions, in the order of their fields, then the chooser's and the
    // avatar's.
    const QStringList captionColumn
        = {card::lineCaption(0), card::lineCaption(1), card::lineCaption(2), card::lineCaption(3),
            card::lineCaption(4), TemplateCaption, AvatarCaption};
    标签1->setText(captionColumn.join(QStringLiteral("：\r\n\r\n")) + QStringLiteral("："));
    // Read as seven captions, each beside its field.
    标签1->setProperty(CaptionColumnProperty, true);
    标签2 = makeTitleBar(外形框1, "标签2", QStringLiteral("名片设置"));

    m_card.编辑框1
        = makeEditBox(外形框1, "编辑框1", QRect(65, 24, 150, 20), QStringLiteral("苇舟"));
    m_card.编辑框2
        = makeEditBox(外形框1, "编辑框2", QRect(65, 48, 150, 20), QStringLiteral("苇舟小筑"));
    m_card.编辑框3
        = makeEditBox(外形框1, "编辑框3", QRect(65, 72, 150, 20), QStringLiteral("博主"));
    m_card.编辑框4
        = makeEditBox(外形框1, "编辑框4", QRect(65, 96, 150, 20), QStringLiteral("123456789"));
    按钮1 = makeUnit<QPushButton>(外形框1, "按钮1", QRect(129, 199, 86, 30));
    按钮1->setText(QStringLiteral("生成制作名片"));

    m_card.组合框1 = makeUnit<ChoiceBox>(外形框1, "组合框1", QRect(65, 143, 150, 20));
    QPalette palette = m_card.组合框1->palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    m_card.组合框1->setPalette(palette);

    // The avatar path has no length limit: a deep path must not be cut.
    m_card.编辑框5 = makeUnit<EditBox>(外形框1, "编辑框5", QRect(65, 168, 150, 20));
    按钮2 = makeUnit<QPushButton>(外形框1, "按钮2", QRect(31, 199, 88, 30));
    按钮2->setText(QStringLiteral("选择个性头像"));
    m_card.编辑框6 = makeEditBox(
        外形框1, "编辑框6", QRect(64, 119, 150, 20), QStringLiteral("除了她 不会再爱！"));

    for (QPushButton *button : {按钮1, 按钮2})
        button->setAutoDefault(false);

    // A screen reader names each field by the caption beside it: the caption column is one
    // painted label that belongs to no field.
    const auto lineBoxes = m_card.textLineBoxes();
    for (std::size_t i = 0; i < lineBoxes.size(); ++i)
        lineBoxes[i]->setAccessibleName(card::lineCaption(int(i)));
    m_card.组合框1->setAccessibleName(TemplateCaption);
    m_card.编辑框5->setAccessibleName(AvatarCaption);
}

void MainWindow::orderTabStops()
{
    // The settings by their focus numbers, then the links, the tune switch and the preview; the
    // framing controls follow once the preview takes the focus, the web view once it is made.
    QWidget *const stops[] = {m_card.编辑框1, m_card.编辑框2, m_card.编辑框3, m_card.编辑框4,
        m_card.编辑框6, m_card.组合框1, m_card.编辑框5, 按钮2, 按钮1, 超级链接框3, 超级链接框7,
        m_tuneSwitch->button(), m_card.画板1};
    for (std::size_t i = 1; i < std::size(stops); ++i)
        setTabOrder(stops[i - 1], stops[i]);
}

void MainWindow::buildWebView()
{
    超文本浏览框1 = createWebView(this, m_authorPage, addresses::builtInPage());
    if (!超文本浏览框1)
        return;
    超文本浏览框1->setObjectName(QStringLiteral("超文本浏览框1"));
    超文本浏览框1->setAccessibleName(QStringLiteral("作者主页"));
    超文本浏览框1->setGeometry(WebViewArea);
    // Topmost of the window's units, and the focus stop after the settings.
    超文本浏览框1->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(m_framingControls->zoomInButton(), 超文本浏览框1);
    超文本浏览框1->show();
}

void MainWindow::buildAboutFrame()
{
    标签3 = makeTitleBar(外形框2, "标签3", QStringLiteral("关于本程序"));
    标签4 = makeUnit<Label>(外形框2, "标签4", QRect(4, 28, 204, 62));
    标签4->setText(QStringLiteral("作者：苇舟\r\n\r\n主页：苇舟小筑\r\n\r\n映笺坊 %1 论坛名片制作")
                       .arg(QLatin1String(NAMECARD_VERSION)));
}

} // namespace ui
