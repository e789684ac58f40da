/*
 * A dialog that makes a new template or edits an existing one, with a live preview. The settings
 * are kept in m_template and the background recipe in m_design. Each control writes into one of
 * them and calls refresh, or backgroundChanged when the background must be redrawn. refresh draws
 * the background only when it is stale, renders the card into the preview and states where the
 * avatar box and the text are. A change of size re-places the layout from m_layoutBase, which is
 * the layout the member last placed by hand. keepAsOpened takes a snapshot that hasChanges
 * compares against, so cancelling asks before dropping work. A successful save updates that
 * snapshot.
 */
#include "templatemaker.h"

#include "cardformats.h"
#include "cardmessages.h"
#include "dialoghost.h"
#include "filefilters.h"
#include "picture.h"
#include "templatefile.h"
#include "templatemakerpreview.h"
#include "templatestore.h"
#include "templatetext.h"
#include "windowmessages.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace ui {

using card::avatarBoxOf;
using card::BackgroundDesign;
using card::bgrFromColor;
using card::builtinAvatarBytes;
using card::builtinLayout;
using card::CardContent;
using card::CardLines;
using card::colorFromBgr;
using card::designedBackground;
using card::framingCopy;
using card::MaxBackgroundZoom;
using card::MaxCardHeight;
using card::MaxCardWidth;
using card::MinCardHeight;
using card::MinCardWidth;
using card::renderCard;
using card::replaceTemplate;
using card::saveNewTemplate;
using card::TemplateChange;
using card::templateFont;
using card::templateLines;
using card::TemplateNameLimit;
using card::TextEffect;
using card::writtenLines;
using card::模版信息;

namespace {

// The sizes forums ask for most, the card's own first.
constexpr QSize CommonSizes[] = {{300, 140}, {400, 125}, {468, 60}, {550, 150}};
// How wide the chosen picture's name is shown beside its button before it is elided.
constexpr int PictureNameWidth = 140;

// The × sign is U+00D7, so the entry reads like the sizes forums give.
QString sizeText(QSize size)
{
    return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
}

void showColour(QPushButton *button, const QColor &colour)
{
    // A 16 × 16 pixel filled swatch becomes the button's icon.
    QPixmap swatch(16, 16);
    swatch.fill(colour);
    button->setIcon(swatch);
    // The colour's name as well as its swatch, so that it is never told by colour alone.
    button->setText(colour.name());
    button->setAccessibleDescription(colour.name());
}

// A combo box that a screen reader names by its caption and reads its current entry as its
// value. Qt's own combo box on Linux gives its current entry as its name as well, so the
// member would hear 300 × 140 where they expect 名片尺寸.
class CaptionedComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;
};

// Answers a screen reader for a CaptionedComboBox. The name comes from the widget's accessible
// name, which captioned sets to the caption, and the value is the current entry. Everything else
// falls back to QAccessibleWidget.
class CaptionedComboAccessible final : public QAccessibleWidget
{
public:
    explicit CaptionedComboAccessible(QComboBox *combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->accessibleName();
        if (t == QAccessible::Value)
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }

    // The list of entries, as Qt's own combo box gives it.
    int childCount() const override { return combo()->view() ? 1 : 0; }
    // The popup's view is the only child, at index 0. No view means no child.
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && combo()->view()
            ? QAccessible::queryAccessibleInterface(combo()->view())
            : nullptr;
    }
    // -1 means the interface passed in is not this combo box's view.
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && combo()->view() && child->object() == combo()->view() ? 0 : -1;
    }

    // The show-menu action is listed first, ahead of the widget's own actions.
    QStringList actionNames() const override
    {
        return QStringList {showMenuAction()} + QAccessibleWidget::actionNames();
    }
    // A press is taken as opening the list too, since pressing a combo box has no other meaning
    // here.
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }
};

// The class name must match exactly. For any other class nullptr is returned, so Qt falls back to
// its own interfaces.
QAccessibleInterface *captionedComboInterface(const QString &className, QObject *object)
{
    if (className != QLatin1String(CaptionedComboBox::staticMetaObject.className()) || !object
        || !object->isWidgetType())
        return nullptr;
    return new CaptionedComboAccessible(static_cast<QComboBox *>(object));
}

void installCaptionedCombos()
{
    // The static lambda runs only once per process, so opening the maker again never installs the
    // factory a second time.
    static const bool installed = [] {
        QAccessible::installFactory(captionedComboInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

// Adds a row whose caption names the control: the label is the control's buddy and its
// accessible name is the caption.
template <typename Widget> Widget *captioned(QFormLayout *form, const QString &caption, Widget *w)
{
    // The accessible name is the caption without the colon; only the visible label has the colon
    // added.
    w->setAccessibleName(caption);
    auto *label = new QLabel(caption + QStringLiteral("："), form->parentWidget());
    label->setBuddy(w);
    form->addRow(label, w);
    return w;
}

// Places the layout of base on a card of into's size by the template's own proportions: the
// avatar box keeps its shape, scaled as far as the card's lesser stretch allows, with its centre
// at the same fraction of the card; the text's origin at the same fraction too. Every size is
// placed from one base, so trying sizes one after another leaves no trace.
void placeLayout(模版信息 &into, const 模版信息 &base)
{
    // Example: the base is 300 × 140 with the box at 12, 32, 90 × 90, and the new size is 468 ×
    // 60. across is 1.56, down is about 0.43, so scale is about 0.43. The box becomes 39 × 39 (if
    // SmallestBox is no larger). Its centre at 57 × 1.56 ≈ 88.9 and 77 × 0.43 = 33 gives a
    // top-left of 69, 14. The top is then clamped to the range 0..21.
    const QSize card = into.cardSize;
    const double across = double(card.width()) / base.cardSize.width();
    const double down = double(card.height()) / base.cardSize.height();
    const double scale = std::min(across, down);
    if (base.头像宽度 > 0 && base.头像高度 > 0) {
        // The lower bound keeps a shrunk box from becoming too small to grab; the upper bound
        // stops it from spilling past the card.
        const int width = std::clamp(int(std::lround(base.头像宽度 * scale)),
            TemplateMakerPreview::SmallestBox, card.width());
        const int height = std::clamp(int(std::lround(base.头像高度 * scale)),
            TemplateMakerPreview::SmallestBox, card.height());
        const double centreX = (base.头像左边 + base.头像宽度 / 2.0) * across;
        const double centreY = (base.头像顶边 + base.头像高度 / 2.0) * down;
        into.头像宽度 = width;
        into.头像高度 = height;
        into.头像左边
            = std::clamp(int(std::lround(centreX - width / 2.0)), 0, card.width() - width);
        into.头像顶边
            = std::clamp(int(std::lround(centreY - height / 2.0)), 0, card.height() - height);
    } else {
        // When the base has no box, the result has none either, so a hidden avatar stays hidden
        // through any change of size.
        into.头像左边 = into.头像顶边 = into.头像宽度 = into.头像高度 = 0;
    }
    // Each text coordinate is scaled on its own axis and kept at least one pixel inside the card's
    // edge.
    into.文字左边 = std::clamp(int(std::lround(base.文字左边 * across)), 0, card.width() - 1);
    into.文字顶边 = std::clamp(int(std::lround(base.文字顶边 * down)), 0, card.height() - 1);
}

// Whether two templates would be saved the same, leaving out the name, the background and the
// file.
bool sameSettings(const 模版信息 &a, const 模版信息 &b)
{
    // hasChanges uses this. The name and the background are compared on their own there.
    return a.头像左边 == b.头像左边 && a.头像顶边 == b.头像顶边 && a.头像宽度 == b.头像宽度
        && a.头像高度 == b.头像高度 && a.文字颜色 == b.文字颜色 && a.文字左边 == b.文字左边
        && a.文字顶边 == b.文字顶边 && a.cardSize == b.cardSize && a.fontFamily == b.fontFamily
        && a.fontPixelSize == b.fontPixelSize && a.fontWeight == b.fontWeight
        && a.textEffect == b.textEffect && a.effectColor == b.effectColor
        && a.showCaptions == b.showCaptions && a.lineSpacing == b.lineSpacing;
}

void selectData(QComboBox *combo, const QVariant &data, const QString &textIfMissing)
{
    // When the value is not in the list, it is added with the given text. For example, a
    // template's font that is not installed still shows and stays selected.
    int index = combo->findData(data);
    if (index < 0) {
        combo->addItem(textIfMissing, data);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

} // namespace

TemplateMaker::TemplateMaker(QWidget *parent, const CardLines &lines, const QFont &cardFont)
    : QDialog(parent)
    , m_lines(lines)
    , m_cardFont(cardFont)
{
    // A fresh template starts as the first built-in one does, on a gradient.
    m_template = builtinLayout();
    // Only the kind is set here; the gradient's colours, zoom and pan keep BackgroundDesign's own
    // starting values.
    m_design.kind = BackgroundDesign::Kind::Gradient;
    build();
}

TemplateMaker::TemplateMaker(QWidget *parent, const CardLines &lines, const QFont &cardFont,
    const 模版信息 &editing, const QImage &background)
    : QDialog(parent)
    , m_lines(lines)
    , m_cardFont(cardFont)
    , m_template(editing)
    , m_editedPath(editing.filePath)
{
    // The template's own background is kept as it is until the member changes it; a change of
    // size or framing then draws from it as from a chosen picture.
    m_template.背景图片.clear();
    m_design.kind = BackgroundDesign::Kind::Picture;
    m_design.picture = framingCopy(background);
    // The cache key records this exact copy, so refresh can tell whether the member has since
    // chosen another picture.
    m_editedPicture = m_design.picture.cacheKey();
    m_editedBackground = background.convertToFormat(QImage::Format_RGB32);
    m_pictureLabelText = QStringLiteral("模版原有背景");
    build();
}

void TemplateMaker::build()
{
    // This runs before any CaptionedComboBox is made, so each one gets the captioned interface.
    installCaptionedCombos();
    setWindowTitle(m_editedPath.isEmpty() ? QStringLiteral("模版制作")
                                          : QStringLiteral("模版制作 — %1").arg(m_template.name));
    setAccessibleName(QStringLiteral("模版制作"));
    // The built-in avatar is decoded once and stretched into the box on each refresh.
    m_avatar = imaging::loadPicture(builtinAvatarBytes()).image();
    // The first re-placement starts from the layout the template was opened with.
    m_layoutBase = m_template;
    m_hiddenBox = avatarBoxOf(m_template);

    m_preview = new TemplateMakerPreview(this);
    auto *previewArea = new QScrollArea(this);
    previewArea->setWidget(m_preview);
    previewArea->setAlignment(Qt::AlignCenter);
    previewArea->setMinimumSize(MaxCardWidth + 8, MaxCardHeight + 8);
    previewArea->setAccessibleName(QStringLiteral("预览区"));
    // Dragging or resizing in the preview changes the settings and makes this the new layout base.
    connect(m_preview, &TemplateMakerPreview::avatarBoxMoved, this, [this](const QRect &box) {
        m_template.头像左边 = box.left();
        m_template.头像顶边 = box.top();
        m_template.头像宽度 = box.width();
        m_template.头像高度 = box.height();
        layoutMoved();
    });
    connect(m_preview, &TemplateMakerPreview::textOriginMoved, this, [this](QPoint origin) {
        m_template.文字左边 = origin.x();
        m_template.文字顶边 = origin.y();
        layoutMoved();
    });
    // Where the avatar box and the text are, in words: for the eye and for screen readers.
    m_places = new QLabel(this);
    m_places->setObjectName(QStringLiteral("places"));

    auto *nameForm = new QFormLayout;
    m_name = captioned(nameForm, QStringLiteral("模版名称"), new QLineEdit(this));
    // The limit is the same one the template name must keep when saved.
    m_name->setMaxLength(int(TemplateNameLimit));
    m_name->setPlaceholderText(QStringLiteral("给模版起个名字"));

    auto *panels = new QHBoxLayout;
    panels->addWidget(buildBackgroundPanel());
    panels->addWidget(buildTextPanel());
    panels->addWidget(buildLayoutPanel());

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *saveButton
        = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    saveButton->setAccessibleName(QStringLiteral("保存"));
    // The dialog closes only when the save succeeds. On failure finishSave has already told the
    // member, and the dialog stays open.
    connect(saveButton, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    // "Save as new" is offered only when editing; for a new template, save already saves a new
    // one.
    if (!m_editedPath.isEmpty()) {
        QPushButton *saveNew
            = buttons->addButton(QStringLiteral("另存为新模版"), QDialogButtonBox::ActionRole);
        saveNew->setAccessibleName(QStringLiteral("另存为新模版"));
        connect(saveNew, &QPushButton::clicked, this, [this] {
            if (saveAsNew())
                accept();
        });
    }
    QPushButton *cancelButton
        = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancelButton->setAccessibleName(QStringLiteral("取消"));
    // The cancel button goes through the overridden reject, which asks first when there are
    // changes.
    connect(cancelButton, &QPushButton::clicked, this, &TemplateMaker::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(previewArea);
    layout->addWidget(m_places);
    layout->addLayout(nameForm);
    layout->addLayout(panels);
    layout->addWidget(buttons);

    // The order matters: the controls are set without signals, refresh then draws, and
    // keepAsOpened comes last so the snapshot takes the background refresh has just left.
    showTemplate();
    refresh();
    keepAsOpened();
}

QWidget *TemplateMaker::buildBackgroundPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("背景与尺寸"), this);
    auto *form = new QFormLayout(panel);

    m_sizes = captioned(form, QStringLiteral("名片尺寸"), new CaptionedComboBox(panel));
    // Each preset keeps its QSize as data. The last entry, 自定义, has an invalid QSize; sizeChosen
    // and showTemplate rely on it being last.
    for (const QSize size : CommonSizes)
        m_sizes->addItem(sizeText(size), size);
    m_sizes->addItem(QStringLiteral("自定义"), QSize());
    m_width = captioned(form, QStringLiteral("名片宽度"), new QSpinBox(panel));
    m_width->setRange(MinCardWidth, MaxCardWidth);
    m_width->setSuffix(QStringLiteral(" 像素"));
    m_height = captioned(form, QStringLiteral("名片高度"), new QSpinBox(panel));
    m_height->setRange(MinCardHeight, MaxCardHeight);
    m_height->setSuffix(QStringLiteral(" 像素"));
    // activated fires only for the member's own choice, not for setCurrentIndex, so sizeChosen can
    // set the box without looping.
    connect(m_sizes, &QComboBox::activated, this, [this] {
        const QSize size = m_sizes->currentData().toSize();
        if (size.isValid()) {
            // With the spin boxes silenced, a preset runs sizeChosen once rather than once per
            // spin box. Choosing 自定义 leaves them as they are, and sizeChosen selects a preset
            // again if the current size matches one.
            const QSignalBlocker width(m_width), height(m_height);
            m_width->setValue(size.width());
            m_height->setValue(size.height());
        }
        sizeChosen();
    });
    // Typing a size goes the same way, and a width and height that match a preset select it.
    connect(m_width, &QSpinBox::valueChanged, this, &TemplateMaker::sizeChosen);
    connect(m_height, &QSpinBox::valueChanged, this, &TemplateMaker::sizeChosen);

    m_backgroundKind = captioned(form, QStringLiteral("背景种类"), new CaptionedComboBox(panel));
    m_backgroundKind->addItem(QStringLiteral("双色渐变"), int(BackgroundDesign::Kind::Gradient));
    m_backgroundKind->addItem(QStringLiteral("纯色"), int(BackgroundDesign::Kind::Colour));
    m_backgroundKind->addItem(QStringLiteral("图片"), int(BackgroundDesign::Kind::Picture));
    connect(m_backgroundKind, &QComboBox::activated, this, [this] {
        m_design.kind = BackgroundDesign::Kind(m_backgroundKind->currentData().toInt());
        backgroundChanged();
    });

    m_firstColour = captioned(form, QStringLiteral("背景颜色一"), new QPushButton(panel));
    m_secondColour = captioned(form, QStringLiteral("背景颜色二"), new QPushButton(panel));
    // chooseColour writes into m_design by reference and marks the background stale itself.
    connect(m_firstColour, &QPushButton::clicked, this,
        [this] { chooseColour(m_design.first, m_firstColour); });
    connect(m_secondColour, &QPushButton::clicked, this,
        [this] { chooseColour(m_design.second, m_secondColour); });

    // The picture's button, and beside it the name of the file chosen.
    m_picture = new QPushButton(QStringLiteral("选择…"), panel);
    m_picture->setAccessibleName(QStringLiteral("背景图片"));
    m_pictureName = new QLabel(panel);
    m_pictureName->setAccessibleName(QStringLiteral("背景图片文件"));
    m_pictureName->setMinimumWidth(PictureNameWidth);
    auto *pictureRow = new QHBoxLayout;
    pictureRow->addWidget(m_picture);
    pictureRow->addWidget(m_pictureName, 1);
    auto *pictureLabel = new QLabel(QStringLiteral("背景图片："), panel);
    pictureLabel->setBuddy(m_picture);
    form->addRow(pictureLabel, pictureRow);
    connect(m_picture, &QPushButton::clicked, this, &TemplateMaker::choosePicture);

    // Each slider reads all three values, so m_design always matches the sliders together.
    // Example: zoom at 150 gives 1.5, and pans 0 to 100 give 0.0 to 1.0.
    const auto slider = [&](const QString &caption, int low, int high) {
        auto *s = captioned(form, caption, new QSlider(Qt::Horizontal, panel));
        s->setRange(low, high);
        connect(s, &QSlider::valueChanged, this, [this] {
            m_design.zoom = m_zoom->value() / 100.0;
            m_design.pan = QPointF(m_panX->value() / 100.0, m_panY->value() / 100.0);
            backgroundChanged();
        });
        return s;
    };
    m_zoom = slider(QStringLiteral("图片缩放"), 100, int(MaxBackgroundZoom * 100));
    m_panX = slider(QStringLiteral("图片水平位置"), 0, 100);
    m_panY = slider(QStringLiteral("图片垂直位置"), 0, 100);
    return panel;
}

QWidget *TemplateMaker::buildTextPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("文字"), this);
    auto *form = new QFormLayout(panel);

    m_textColour = captioned(form, QStringLiteral("文字颜色"), new QPushButton(panel));
    connect(m_textColour, &QPushButton::clicked, this, [this] {
        // The colour is kept as a BGR number in the template and converted both ways. Only refresh
        // is needed, because the background does not change.
        QColor colour = colorFromBgr(quint32(m_template.文字颜色));
        chooseColour(colour, m_textColour);
        m_template.文字颜色 = qint32(bgrFromColor(colour));
        refresh();
    });

    // The card's own bitmap face first, then the installed faces that cover Chinese.
    m_font = captioned(form, QStringLiteral("字体"), new CaptionedComboBox(panel));
    // An empty family stands for the card's own font.
    m_font->addItem(QStringLiteral("名片字体"), QString());
    for (const QString &family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
        // Private families are left out of the list.
        if (!QFontDatabase::isPrivateFamily(family))
            m_font->addItem(family, family);
    }
    connect(m_font, &QComboBox::activated, this, [this] {
        m_template.fontFamily = m_font->currentData().toString();
        refresh();
    });

    m_fontSize = captioned(form, QStringLiteral("字号"), new QSpinBox(panel));
    m_fontSize->setRange(8, 72);
    m_fontSize->setSuffix(QStringLiteral(" 像素"));
    connect(m_fontSize, &QSpinBox::valueChanged, this, [this](int size) {
        // A size equal to the card font's pixel size is stored as 0. For example, with a 12-pixel
        // card font, choosing 12 stores 0; showTemplate shows 0 as the card font's size again.
        m_template.fontPixelSize = size == m_cardFont.pixelSize() ? 0 : size;
        refresh();
    });

    m_weight = captioned(form, QStringLiteral("字重"), new CaptionedComboBox(panel));
    // Regular is weight 0 rather than QFont::Normal.
    m_weight->addItem(QStringLiteral("常规"), 0);
    m_weight->addItem(QStringLiteral("细体"), int(QFont::Light));
    m_weight->addItem(QStringLiteral("中等"), int(QFont::Medium));
    m_weight->addItem(QStringLiteral("粗体"), int(QFont::Bold));
    m_weight->addItem(QStringLiteral("特粗"), int(QFont::Black));
    connect(m_weight, &QComboBox::activated, this, [this] {
        m_template.fontWeight = m_weight->currentData().toInt();
        refresh();
    });

    m_effect = captioned(form, QStringLiteral("文字效果"), new CaptionedComboBox(panel));
    m_effect->addItem(QStringLiteral("无"), int(TextEffect::None));
    m_effect->addItem(QStringLiteral("描边"), int(TextEffect::Outline));
    m_effect->addItem(QStringLiteral("阴影"), int(TextEffect::Shadow));
    connect(m_effect, &QComboBox::activated, this, [this] {
        m_template.textEffect = TextEffect(m_effect->currentData().toInt());
        refresh();
    });

    m_effectColour = captioned(form, QStringLiteral("描边或阴影颜色"), new QPushButton(panel));
    connect(m_effectColour, &QPushButton::clicked, this, [this] {
        QColor colour = colorFromBgr(quint32(m_template.effectColor));
        chooseColour(colour, m_effectColour);
        m_template.effectColor = qint32(bgrFromColor(colour));
        refresh();
    });

    m_captions = new QCheckBox(QStringLiteral("显示标题"), panel);
    m_captions->setAccessibleName(m_captions->text());
    m_captions->setToolTip(QStringLiteral("每行之前写出“论坛昵称：”这样的标题"));
    // Turning captions on or off only changes the text, so refresh is enough.
    connect(m_captions, &QCheckBox::toggled, this, [this](bool on) {
        m_template.showCaptions = on;
        refresh();
    });
    form->addRow(m_captions);

    m_spacing = captioned(form, QStringLiteral("行距"), new QSpinBox(panel));
    // Line spacing is kept between 8 and 100 pixels, and refresh re-measures the text area with
    // it.
    m_spacing->setRange(8, 100);
    m_spacing->setSuffix(QStringLiteral(" 像素"));
    connect(m_spacing, &QSpinBox::valueChanged, this, [this](int spacing) {
        m_template.lineSpacing = spacing;
        refresh();
    });
    return panel;
}

QWidget *TemplateMaker::buildLayoutPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("布局"), this);
    auto *form = new QFormLayout(panel);
    m_showAvatar = new QCheckBox(QStringLiteral("显示头像"), panel);
    m_showAvatar->setAccessibleName(m_showAvatar->text());
    connect(m_showAvatar, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            // The box as it was before it was hidden, or the card's own.
            const QRect box = m_hiddenBox.isEmpty() ? QRect(12, 32, 90, 90) : m_hiddenBox;
            m_template.头像左边 = box.left();
            m_template.头像顶边 = box.top();
            m_template.头像宽度 = box.width();
            m_template.头像高度 = box.height();
        } else {
            // Hiding the box saves it first and then zeroes it, since a zero size is what means
            // "no avatar".
            m_hiddenBox = avatarBoxOf(m_template);
            m_template.头像左边 = m_template.头像顶边 = 0;
            m_template.头像宽度 = m_template.头像高度 = 0;
        }
        // The card may have changed size while the box was hidden, so it is put back on the card.
        // layoutMoved then makes the result the base for later sizes.
        fitIntoCard();
        layoutMoved();
    });
    form->addRow(m_showAvatar);

    m_keyTarget = captioned(form, QStringLiteral("方向键移动"), new CaptionedComboBox(panel));
    m_keyTarget->addItem(
        QStringLiteral("头像框位置"), int(TemplateMakerPreview::KeyTarget::AvatarPlace));
    m_keyTarget->addItem(
        QStringLiteral("头像框大小"), int(TemplateMakerPreview::KeyTarget::AvatarSize));
    m_keyTarget->addItem(
        QStringLiteral("文字起点"), int(TemplateMakerPreview::KeyTarget::TextOrigin));
    // currentIndexChanged, unlike activated, also fires when the preview chooses a target below,
    // so the preview always gets the target the box shows.
    connect(m_keyTarget, &QComboBox::currentIndexChanged, this, [this] {
        m_preview->setKeyTarget(
            TemplateMakerPreview::KeyTarget(m_keyTarget->currentData().toInt()));
    });
    // A press on the preview chooses what the arrows move, and the box says so.
    connect(m_preview, &TemplateMakerPreview::keyTargetChosen, this,
        [this](TemplateMakerPreview::KeyTarget target) {
            // findData gives -1 for a target not in the list, which clears the box's selection.
            m_keyTarget->setCurrentIndex(m_keyTarget->findData(int(target)));
        });
    return panel;
}

// Sets every control to the template being made, without taking it as a change.
void TemplateMaker::showTemplate()
{
    const QList<QWidget *> controls {m_name, m_sizes, m_width, m_height, m_backgroundKind, m_zoom,
        m_panX, m_panY, m_font, m_fontSize, m_weight, m_effect, m_captions, m_spacing,
        m_showAvatar};
    // QSignalBlocker can't be copied, so each one is held by pointer. All are released when the
    // function returns.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QWidget *control : controls)
        blockers.push_back(std::make_unique<QSignalBlocker>(control));

    m_name->setText(m_template.name);
    m_width->setValue(m_template.cardSize.width());
    m_height->setValue(m_template.cardSize.height());
    const int preset = m_sizes->findData(m_template.cardSize);
    // A size that is not a preset selects the last entry, 自定义.
    m_sizes->setCurrentIndex(preset >= 0 ? preset : m_sizes->count() - 1);
    m_backgroundKind->setCurrentIndex(m_backgroundKind->findData(int(m_design.kind)));
    m_zoom->setValue(int(std::lround(m_design.zoom * 100)));
    m_panX->setValue(int(std::lround(m_design.pan.x() * 100)));
    m_panY->setValue(int(std::lround(m_design.pan.y() * 100)));
    showColour(m_firstColour, m_design.first);
    showColour(m_secondColour, m_design.second);
    showPictureName(m_pictureLabelText, {});

    showColour(m_textColour, colorFromBgr(quint32(m_template.文字颜色)));
    selectData(m_font, m_template.fontFamily, m_template.fontFamily);
    // If the card font has no pixel size, 12 is shown instead.
    const int cardPixels = m_cardFont.pixelSize() > 0 ? m_cardFont.pixelSize() : 12;
    m_fontSize->setValue(m_template.fontPixelSize > 0 ? m_template.fontPixelSize : cardPixels);
    // A weight not in the list is added, labelled with its number.
    selectData(m_weight, m_template.fontWeight, QString::number(m_template.fontWeight));
    // An effect not in the list is added, labelled 无 but keeping its own value.
    selectData(m_effect, int(m_template.textEffect), QStringLiteral("无"));
    showColour(m_effectColour, colorFromBgr(quint32(m_template.effectColor)));
    m_captions->setChecked(m_template.showCaptions);
    m_spacing->setValue(m_template.lineSpacing);
    // The checkbox is set from whether the template has a box, without running its toggled
    // handler.
    m_showAvatar->setChecked(!avatarBoxOf(m_template).isEmpty());
}

void TemplateMaker::sizeChosen()
{
    const QSize size(m_width->value(), m_height->value());
    // The loop skips the last entry, 自定义. If nothing matches, 自定义 stays selected.
    int preset = m_sizes->count() - 1;
    for (int i = 0; i < m_sizes->count() - 1; ++i) {
        if (m_sizes->itemData(i).toSize() == size)
            preset = i;
    }
    m_sizes->setCurrentIndex(preset);
    m_template.cardSize = size;
    // The layout is placed from the base rather than the current layout, so rounding never builds
    // up. Going from 300 × 140 to 468 × 60 and back gives the base layout again.
    placeLayout(m_template, m_layoutBase);
    // The background is drawn at the card's size, so a new size makes it stale.
    backgroundChanged();
}

// The member placed the box or the text: sizes chosen from now on start from this layout.
void TemplateMaker::layoutMoved()
{
    // From now on, sizes start from this layout. placeLayout never writes to the base, so trying
    // sizes leaves it untouched.
    m_layoutBase = m_template;
    refresh();
}

// Keeps the avatar box and the text's origin on the card.
void TemplateMaker::fitIntoCard()
{
    // Example: on a 300 × 140 card, a 120 × 160 box at 250, 0 becomes 120 × 140, with its left
    // edge clamped to 180.
    const QSize card = m_template.cardSize;
    if (m_template.头像宽度 > 0 && m_template.头像高度 > 0) {
        m_template.头像宽度 = std::min(m_template.头像宽度, card.width());
        m_template.头像高度 = std::min(m_template.头像高度, card.height());
        m_template.头像左边
            = std::clamp(m_template.头像左边, 0, card.width() - m_template.头像宽度);
        m_template.头像顶边
            = std::clamp(m_template.头像顶边, 0, card.height() - m_template.头像高度);
    }
    m_template.文字左边 = std::clamp(m_template.文字左边, 0, card.width() - 1);
    m_template.文字顶边 = std::clamp(m_template.文字顶边, 0, card.height() - 1);
}

void TemplateMaker::backgroundChanged()
{
    // The flag only marks the background; it is redrawn once, in refresh.
    m_backgroundStale = true;
    refresh();
}

void TemplateMaker::choosePicture()
{
    const QString filter = card::formats::avatarFilter();
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = filter;
    // Every format the program reads first, so that no photo is hidden.
    request.filterIndex = std::max(
        0, widgets::entryIndex(filter, QString::fromUtf8(card::formats::AllPicturesEntry)));
    request.parent = this;
    const std::optional<FileDialogAnswer> answer = widgets::dialogHost().chooseFile(request);
    if (!answer)
        return;
    const imaging::PictureFile file = imaging::readPictureFile(answer->path);
    // An unreadable file leaves the design as it was and tells the member why.
    if (file.picture.isNull()) {
        widgets::messageBox(this, backgroundPictureUnreadableText());
        return;
    }
    m_design.picture = framingCopy(file.picture.image());
    m_design.kind = BackgroundDesign::Kind::Picture;
    // setCurrentIndex does not fire activated, so the kind is set in m_design above and the box is
    // only made to match.
    m_backgroundKind->setCurrentIndex(m_backgroundKind->findData(int(m_design.kind)));
    showPictureName(QFileInfo(answer->path).fileName(), answer->path);
    backgroundChanged();
}

void TemplateMaker::showPictureName(const QString &name, const QString &path)
{
    m_pictureLabelText = name;
    // The text is elided in the middle to PictureNameWidth pixels. The tooltip and accessible
    // descriptions carry the full path, or just the name when there is no path, such as for the
    // edited template's own background.
    const QString shown = name.isEmpty() ? QStringLiteral("未选图片") : name;
    m_pictureName->setText(
        m_pictureName->fontMetrics().elidedText(shown, Qt::ElideMiddle, PictureNameWidth));
    const QString full = path.isEmpty() ? shown : path;
    m_pictureName->setToolTip(full);
    m_pictureName->setAccessibleDescription(full);
    m_picture->setAccessibleDescription(full);
}

void TemplateMaker::chooseColour(QColor &colour, QPushButton *button)
{
    // The dialog is titled with the button's caption. An invalid colour means the dialog was
    // cancelled, and the colour stays as it was.
    const QColor chosen = QColorDialog::getColor(colour, this, button->accessibleName());
    if (!chosen.isValid())
        return;
    colour = chosen;
    showColour(button, colour);
    // Only the two background colours make the background stale. For the text and effect colours,
    // the callers write the colour back and refresh.
    if (button == m_firstColour || button == m_secondColour)
        backgroundChanged();
}

void TemplateMaker::refresh()
{
    if (m_backgroundStale) {
        // The opened template's own pixels are reused only while all of these hold: it is still a
        // picture, it is the same picture, zoom is 1.0, and the card is its own size. For example,
        // if a 300 × 140 template is resized to 400 × 125, designedBackground draws anew from the
        // picture.
        const bool asEdited = !m_editedBackground.isNull()
            && m_design.kind == BackgroundDesign::Kind::Picture
            && m_design.picture.cacheKey() == m_editedPicture && m_design.zoom == 1.0
            && m_editedBackground.size() == m_template.cardSize;
        m_background
            = asEdited ? m_editedBackground : designedBackground(m_design, m_template.cardSize);
        m_backgroundStale = false;
    }
    const QRect box = avatarBoxOf(m_template);
    CardContent content;
    content.lines = m_lines;
    // The avatar is stretched to the box's size only when the box is not empty.
    if (!box.isEmpty() && !m_avatar.isNull())
        content.avatar = Picture(m_avatar).stretched(box.size());
    m_card = renderCard(m_template, Picture(m_background), content, m_cardFont);

    // The text's area, so that a press on the text takes it.
    const QPoint origin(m_template.文字左边, m_template.文字顶边);
    // The text area is as wide as the widest written line. Its height is (lines − 1) × spacing
    // plus one font height; for example, 3 lines at 20-pixel spacing with a 14-pixel font give 54.
    // It is then cut to the card.
    const QList<std::pair<int, QString>> written = templateLines(m_template, writtenLines(m_lines));
    QRect textArea;
    if (!written.isEmpty()) {
        const QFontMetrics metrics(templateFont(m_template, m_cardFont));
        int width = 0;
        for (const auto &line : written)
            width = std::max(width, metrics.horizontalAdvance(line.second));
        const int height = int(written.size() - 1) * m_template.lineSpacing + metrics.height();
        textArea = QRect(origin, QSize(width, height)).intersected(m_card.rect());
    }
    // The preview gets the box and the text area so it can tell which one a press falls on.
    m_preview->showCard(m_card, box, origin, textArea);
    announcePlaces();
}

// Tells where the avatar box and the text are, under the preview and in the preview's
// description, which screen readers are told of as it changes.
void TemplateMaker::announcePlaces()
{
    const QRect box = avatarBoxOf(m_template);
    const QString avatar = box.isEmpty() ? QStringLiteral("无头像框")
                                         : QStringLiteral("头像框 %1, %2, %3 × %4")
                                               .arg(box.left())
                                               .arg(box.top())
                                               .arg(box.width())
                                               .arg(box.height());
    const QString places = QStringLiteral("%1；文字起点 %2, %3")
                               .arg(avatar)
                               .arg(m_template.文字左边)
                               .arg(m_template.文字顶边);
    // Unchanged text sends no event, so screen readers are not told the same place again on every
    // refresh.
    if (m_places->text() == places)
        return;
    m_places->setText(places);
    m_preview->setAccessibleDescription(places);
    // Told in so many words: not every Qt tells of a new description by itself.
    QAccessibleEvent told(m_preview, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&told);
}

void TemplateMaker::keepAsOpened()
{
    // This is the state hasChanges compares against. It is taken when the dialog is built and
    // after each successful save.
    m_opened = m_template;
    m_openedName = m_name->text().trimmed();
    m_openedBackground = m_background;
}

bool TemplateMaker::hasChanges() const
{
    // The name is compared trimmed, so added spaces alone are not a change. The settings go
    // through sameSettings, and the background is compared image to image.
    return m_name->text().trimmed() != m_openedName || !sameSettings(m_template, m_opened)
        || m_background != m_openedBackground;
}

void TemplateMaker::reject()
{
    // Without changes, the dialog closes without asking. When there are changes and the member
    // declines, it stays open.
    if (hasChanges() && !widgets::confirm(this, askDiscardChangesText()))
        return;
    QDialog::reject();
}

bool TemplateMaker::finishSave(const TemplateChange &saved)
{
    // On failure the reason is shown, and the caller keeps the dialog open.
    if (!saved.done()) {
        widgets::messageBox(this, templateChangeText(saved));
        return false;
    }
    // savedPath is what TemplateActions reloads on accept. The new snapshot means a later cancel
    // finds nothing to discard.
    m_savedPath = saved.path;
    keepAsOpened();
    return true;
}

bool TemplateMaker::save()
{
    // A new template has no edited path, so "save" means "save as new".
    if (m_editedPath.isEmpty())
        return saveAsNew();
    m_template.name = m_name->text().trimmed();
    // The template is replaced at the path it was opened from, with the name trimmed as shown in
    // the field.
    return finishSave(replaceTemplate(m_editedPath, m_template, m_background));
}

bool TemplateMaker::saveAsNew()
{
    // saveNewTemplate gets the current background image, not m_design, so the picture is saved as
    // drawn at the card's size.
    m_template.name = m_name->text().trimmed();
    return finishSave(saveNewTemplate(m_template, m_background));
}

} // namespace ui

#include "templatemaker.moc"
