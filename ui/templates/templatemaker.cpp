#include "templatemaker.h"

#include "cardformats.h"
#include "dialoghost.h"
#include "picture.h"
#include "templatefile.h"
#include "templatemakerpreview.h"
#include "templatestore.h"
#include "templatetext.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The sizes forums ask for most, the card's own first.
constexpr QSize CommonSizes[] = {{300, 140}, {400, 125}, {468, 60}, {550, 150}};

QString sizeText(QSize size)
{
    return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
}

void showColour(QPushButton *button, const QColor &colour)
{
    QPixmap swatch(16, 16);
    swatch.fill(colour);
    button->setIcon(swatch);
    button->setAccessibleDescription(colour.name());
}

template <typename Widget> Widget *named(Widget *widget, const QString &name)
{
    widget->setAccessibleName(name);
    return widget;
}

} // namespace

TemplateMaker::TemplateMaker(QWidget *parent, const CardLines &lines, const QFont &cardFont)
    : QDialog(parent)
    , m_lines(lines)
    , m_cardFont(cardFont)
{
    setWindowTitle(QStringLiteral("模版制作"));
    setAccessibleName(QStringLiteral("模版制作"));
    m_avatar = imaging::loadPicture(builtinAvatarBytes()).image();
    // A fresh template starts as the first built-in one does, on a gradient.
    m_template = builtinLayout();
    m_design.kind = BackgroundDesign::Kind::Gradient;

    m_preview = new TemplateMakerPreview(this);
    auto *previewArea = new QScrollArea(this);
    previewArea->setWidget(m_preview);
    previewArea->setAlignment(Qt::AlignCenter);
    previewArea->setMinimumSize(MaxCardWidth + 8, MaxCardHeight + 8);
    previewArea->setAccessibleName(QStringLiteral("预览区"));
    connect(m_preview, &TemplateMakerPreview::avatarBoxMoved, this, [this](const QRect &box) {
        m_template.头像左边 = box.left();
        m_template.头像顶边 = box.top();
        m_template.头像宽度 = box.width();
        m_template.头像高度 = box.height();
        refresh();
    });
    connect(m_preview, &TemplateMakerPreview::textOriginMoved, this, [this](QPoint origin) {
        m_template.文字左边 = origin.x();
        m_template.文字顶边 = origin.y();
        refresh();
    });

    m_name = named(new QLineEdit(this), QStringLiteral("模版名称"));
    m_name->setMaxLength(int(TemplateNameLimit));
    m_name->setPlaceholderText(QStringLiteral("给模版起个名字"));
    auto *nameRow = new QFormLayout;
    nameRow->addRow(QStringLiteral("模版名称："), m_name);

    auto *panels = new QHBoxLayout;
    panels->addWidget(buildBackgroundPanel());
    panels->addWidget(buildTextPanel());
    panels->addWidget(buildLayoutPanel());

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *saveButton
        = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    saveButton->setAccessibleName(QStringLiteral("保存模版"));
    QPushButton *cancelButton
        = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancelButton->setAccessibleName(QStringLiteral("取消"));
    connect(saveButton, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(previewArea);
    layout->addLayout(nameRow);
    layout->addLayout(panels);
    layout->addWidget(buttons);
    refresh();
}

QWidget *TemplateMaker::buildBackgroundPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("背景与尺寸"), this);
    auto *form = new QFormLayout(panel);

    m_sizes = named(new QComboBox(panel), QStringLiteral("名片尺寸"));
    for (const QSize size : CommonSizes)
        m_sizes->addItem(sizeText(size), size);
    m_sizes->addItem(QStringLiteral("自定义"), QSize());
    m_width = named(new QSpinBox(panel), QStringLiteral("名片宽度"));
    m_width->setRange(MinCardWidth, MaxCardWidth);
    m_width->setValue(300);
    m_width->setSuffix(QStringLiteral(" 像素"));
    m_height = named(new QSpinBox(panel), QStringLiteral("名片高度"));
    m_height->setRange(MinCardHeight, MaxCardHeight);
    m_height->setValue(140);
    m_height->setSuffix(QStringLiteral(" 像素"));
    connect(m_sizes, &QComboBox::activated, this, [this] {
        const QSize size = m_sizes->currentData().toSize();
        if (size.isValid()) {
            const QSignalBlocker width(m_width), height(m_height);
            m_width->setValue(size.width());
            m_height->setValue(size.height());
        }
        sizeChosen();
    });
    connect(m_width, &QSpinBox::valueChanged, this, &TemplateMaker::sizeChosen);
    connect(m_height, &QSpinBox::valueChanged, this, &TemplateMaker::sizeChosen);
    form->addRow(QStringLiteral("尺寸："), m_sizes);
    form->addRow(QStringLiteral("宽度："), m_width);
    form->addRow(QStringLiteral("高度："), m_height);

    m_backgroundKind = named(new QComboBox(panel), QStringLiteral("背景种类"));
    m_backgroundKind->addItem(QStringLiteral("双色渐变"), int(BackgroundDesign::Kind::Gradient));
    m_backgroundKind->addItem(QStringLiteral("纯色"), int(BackgroundDesign::Kind::Colour));
    m_backgroundKind->addItem(QStringLiteral("图片"), int(BackgroundDesign::Kind::Picture));
    connect(m_backgroundKind, &QComboBox::activated, this, [this] {
        m_design.kind = BackgroundDesign::Kind(m_backgroundKind->currentData().toInt());
        backgroundChanged();
    });
    form->addRow(QStringLiteral("背景："), m_backgroundKind);

    m_firstColour
        = named(new QPushButton(QStringLiteral("颜色一…"), panel), QStringLiteral("背景颜色一"));
    m_secondColour
        = named(new QPushButton(QStringLiteral("颜色二…"), panel), QStringLiteral("背景颜色二"));
    showColour(m_firstColour, m_design.first);
    showColour(m_secondColour, m_design.second);
    connect(m_firstColour, &QPushButton::clicked, this,
        [this] { chooseColour(m_design.first, m_firstColour); });
    connect(m_secondColour, &QPushButton::clicked, this,
        [this] { chooseColour(m_design.second, m_secondColour); });
    auto *colours = new QHBoxLayout;
    colours->addWidget(m_firstColour);
    colours->addWidget(m_secondColour);
    form->addRow(QStringLiteral("颜色："), colours);

    m_picture = named(
        new QPushButton(QStringLiteral("选择图片…"), panel), QStringLiteral("选择背景图片"));
    connect(m_picture, &QPushButton::clicked, this, &TemplateMaker::choosePicture);
    form->addRow(QStringLiteral("图片："), m_picture);
    const auto slider = [&](const QString &name, int low, int high, int value) {
        auto *s = named(new QSlider(Qt::Horizontal, panel), name);
        s->setRange(low, high);
        s->setValue(value);
        connect(s, &QSlider::valueChanged, this, [this] {
            m_design.zoom = m_zoom->value() / 100.0;
            m_design.pan = QPointF(m_panX->value() / 100.0, m_panY->value() / 100.0);
            backgroundChanged();
        });
        return s;
    };
    m_zoom = slider(QStringLiteral("图片缩放"), 100, int(MaxBackgroundZoom * 100), 100);
    m_panX = slider(QStringLiteral("图片水平位置"), 0, 100, 50);
    m_panY = slider(QStringLiteral("图片垂直位置"), 0, 100, 50);
    form->addRow(QStringLiteral("缩放："), m_zoom);
    form->addRow(QStringLiteral("水平："), m_panX);
    form->addRow(QStringLiteral("垂直："), m_panY);
    return panel;
}

QWidget *TemplateMaker::buildTextPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("文字"), this);
    auto *form = new QFormLayout(panel);

    m_textColour
        = named(new QPushButton(QStringLiteral("文字颜色…"), panel), QStringLiteral("文字颜色"));
    showColour(m_textColour, colorFromBgr(quint32(m_template.文字颜色)));
    connect(m_textColour, &QPushButton::clicked, this, [this] {
        QColor colour = colorFromBgr(quint32(m_template.文字颜色));
        chooseColour(colour, m_textColour);
        m_template.文字颜色 = qint32(bgrFromColor(colour));
        refresh();
    });
    form->addRow(QStringLiteral("颜色："), m_textColour);

    // The card's own bitmap face first, then the installed faces that cover Chinese.
    m_font = named(new QComboBox(panel), QStringLiteral("字体"));
    m_font->addItem(QStringLiteral("名片字体"), QString());
    for (const QString &family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
        if (!QFontDatabase::isPrivateFamily(family))
            m_font->addItem(family, family);
    }
    connect(m_font, &QComboBox::activated, this, [this] {
        m_template.fontFamily = m_font->currentData().toString();
        refresh();
    });
    form->addRow(QStringLiteral("字体："), m_font);

    m_fontSize = named(new QSpinBox(panel), QStringLiteral("字号"));
    m_fontSize->setRange(8, 72);
    m_fontSize->setValue(m_cardFont.pixelSize() > 0 ? m_cardFont.pixelSize() : 12);
    m_fontSize->setSuffix(QStringLiteral(" 像素"));
    connect(m_fontSize, &QSpinBox::valueChanged, this, [this](int size) {
        m_template.fontPixelSize = size == m_cardFont.pixelSize() ? 0 : size;
        refresh();
    });
    form->addRow(QStringLiteral("字号："), m_fontSize);

    m_weight = named(new QComboBox(panel), QStringLiteral("字重"));
    m_weight->addItem(QStringLiteral("常规"), 0);
    m_weight->addItem(QStringLiteral("细体"), int(QFont::Light));
    m_weight->addItem(QStringLiteral("中等"), int(QFont::Medium));
    m_weight->addItem(QStringLiteral("粗体"), int(QFont::Bold));
    m_weight->addItem(QStringLiteral("特粗"), int(QFont::Black));
    connect(m_weight, &QComboBox::activated, this, [this] {
        m_template.fontWeight = m_weight->currentData().toInt();
        refresh();
    });
    form->addRow(QStringLiteral("粗细："), m_weight);

    m_effect = named(new QComboBox(panel), QStringLiteral("文字效果"));
    m_effect->addItem(QStringLiteral("无"), int(TextEffect::None));
    m_effect->addItem(QStringLiteral("描边"), int(TextEffect::Outline));
    m_effect->addItem(QStringLiteral("阴影"), int(TextEffect::Shadow));
    connect(m_effect, &QComboBox::activated, this, [this] {
        m_template.textEffect = TextEffect(m_effect->currentData().toInt());
        refresh();
    });
    form->addRow(QStringLiteral("效果："), m_effect);

    m_effectColour = named(
        new QPushButton(QStringLiteral("效果颜色…"), panel), QStringLiteral("描边或阴影颜色"));
    showColour(m_effectColour, colorFromBgr(quint32(m_template.effectColor)));
    connect(m_effectColour, &QPushButton::clicked, this, [this] {
        QColor colour = colorFromBgr(quint32(m_template.effectColor));
        chooseColour(colour, m_effectColour);
        m_template.effectColor = qint32(bgrFromColor(colour));
        refresh();
    });
    form->addRow(QStringLiteral("效果色："), m_effectColour);

    m_captions = named(new QCheckBox(QStringLiteral("显示标题（论坛昵称： …）"), panel),
        QStringLiteral("显示标题"));
    m_captions->setChecked(true);
    connect(m_captions, &QCheckBox::toggled, this, [this](bool on) {
        m_template.showCaptions = on;
        refresh();
    });
    form->addRow(m_captions);

    m_spacing = named(new QSpinBox(panel), QStringLiteral("行距"));
    m_spacing->setRange(8, 100);
    m_spacing->setValue(m_template.lineSpacing);
    m_spacing->setSuffix(QStringLiteral(" 像素"));
    connect(m_spacing, &QSpinBox::valueChanged, this, [this](int spacing) {
        m_template.lineSpacing = spacing;
        refresh();
    });
    form->addRow(QStringLiteral("行距："), m_spacing);
    return panel;
}

QWidget *TemplateMaker::buildLayoutPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("布局"), this);
    auto *form = new QFormLayout(panel);
    m_showAvatar
        = named(new QCheckBox(QStringLiteral("显示头像"), panel), QStringLiteral("显示头像"));
    m_showAvatar->setChecked(true);
    connect(m_showAvatar, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            m_template.头像宽度 = std::min(90, m_template.cardSize.width());
            m_template.头像高度 = std::min(90, m_template.cardSize.height());
        } else {
            m_template.头像左边 = m_template.头像顶边 = 0;
            m_template.头像宽度 = m_template.头像高度 = 0;
        }
        fitIntoCard();
        refresh();
    });
    form->addRow(m_showAvatar);

    m_keyTarget = named(new QComboBox(panel), QStringLiteral("方向键调整"));
    m_keyTarget->addItem(
        QStringLiteral("头像框位置"), int(TemplateMakerPreview::KeyTarget::AvatarPlace));
    m_keyTarget->addItem(
        QStringLiteral("头像框大小"), int(TemplateMakerPreview::KeyTarget::AvatarSize));
    m_keyTarget->addItem(
        QStringLiteral("文字起点"), int(TemplateMakerPreview::KeyTarget::TextOrigin));
    connect(m_keyTarget, &QComboBox::activated, this, [this] {
        m_preview->setKeyTarget(
            TemplateMakerPreview::KeyTarget(m_keyTarget->currentData().toInt()));
    });
    form->addRow(QStringLiteral("方向键："), m_keyTarget);
    return panel;
}

void TemplateMaker::sizeChosen()
{
    const QSize size(m_width->value(), m_height->value());
    int preset = m_sizes->count() - 1;
    for (int i = 0; i < m_sizes->count() - 1; ++i) {
        if (m_sizes->itemData(i).toSize() == size)
            preset = i;
    }
    m_sizes->setCurrentIndex(preset);
    m_template.cardSize = size;
    fitIntoCard();
    backgroundChanged();
}

// Keeps the avatar box and the text's origin on a card that has become smaller.
void TemplateMaker::fitIntoCard()
{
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
    m_backgroundStale = true;
    refresh();
}

void TemplateMaker::choosePicture()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = cardformats::avatarFilter();
    request.parent = this;
    const std::optional<FileDialogAnswer> answer = widgets::dialogHost().chooseFile(request);
    if (!answer)
        return;
    const imaging::PictureFile file = imaging::readPictureFile(answer->path);
    if (file.picture.isNull()) {
        widgets::messageBox(this, QStringLiteral("这个文件读不出图片。"));
        return;
    }
    m_design.picture = framingCopy(file.picture.image());
    m_design.kind = BackgroundDesign::Kind::Picture;
    m_backgroundKind->setCurrentIndex(m_backgroundKind->findData(int(m_design.kind)));
    backgroundChanged();
}

void TemplateMaker::chooseColour(QColor &colour, QPushButton *button)
{
    const QColor chosen = QColorDialog::getColor(colour, this, button->accessibleName());
    if (!chosen.isValid())
        return;
    colour = chosen;
    showColour(button, colour);
    if (button == m_firstColour || button == m_secondColour)
        backgroundChanged();
}

void TemplateMaker::refresh()
{
    if (m_backgroundStale) {
        m_background = designedBackground(m_design, m_template.cardSize);
        m_backgroundStale = false;
    }
    const QRect box = avatarBoxOf(m_template);
    CardContent content;
    content.lines = m_lines;
    if (!box.isEmpty() && !m_avatar.isNull())
        content.avatar = Picture(m_avatar).stretched(box.size());
    m_card = renderCard(m_template, Picture(m_background), content, m_cardFont);
    m_preview->showCard(m_card, box, QPoint(m_template.文字左边, m_template.文字顶边));
}

bool TemplateMaker::save()
{
    m_template.name = m_name->text().trimmed();
    const TemplateChange saved = saveNewTemplate(m_template, m_background);
    if (!saved.done()) {
        widgets::messageBox(this, saved.problem);
        return false;
    }
    m_savedPath = saved.path;
    return true;
}
