#pragma once

#include "cardrenderer.h"
#include "templatebackground.h"
#include "templates.h"

#include <QDialog>
#include <QFont>
#include <QImage>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
namespace card {
struct TemplateChange;
} // namespace card

namespace ui {

class TemplateMakerPreview;

// 模版制作: the member makes a template of their own, or changes one they made: background (a
// picture framed by zoom and pan, a plain colour or a two-colour gradient), card size, text
// colour, font, size, weight, outline or shadow, captions, line spacing, the avatar box and the
// text's origin, and a name. The preview is drawn by the card's own renderer with the window's
// lines. Saving writes the template into the member's folder; a template being changed is
// saved over (保存) or kept and saved beside as a new one (另存为新模版). Closing with changes
// (Esc, 取消, the window's close button) asks first.
class TemplateMaker : public QDialog
{
    Q_OBJECT

public:
    // A new template, starting from the built-in layout on a gradient.
    TemplateMaker(QWidget *parent, const card::CardLines &lines, const QFont &cardFont);
    // The member's template (its filePath names its file), its background decoded at its size.
    TemplateMaker(QWidget *parent, const card::CardLines &lines, const QFont &cardFont,
        const card::模版信息 &editing, const QImage &background);

    // The template as set now, and its background at the card's size.
    const card::模版信息 &currentTemplate() const { return m_template; }
    const QImage &background() const { return m_background; }
    // The card the preview shows.
    const QImage &previewCard() const { return m_card; }
    // The file saved, once the dialog has been accepted.
    const QString &savedPath() const { return m_savedPath; }
    // The file of the template being changed; empty for a new one.
    const QString &editedPath() const { return m_editedPath; }

    // Whether anything differs from what the dialog opened on.
    bool hasChanges() const;
    // Saves the template: over the one being changed, or as a new one; false, the member told
    // why, when it cannot be.
    bool save();
    // Saves the template as a new one, leaving the one being changed as it was.
    bool saveAsNew();

    // Asks before throwing changes away; Esc, 取消 and the close button come here.
    void reject() override;

private:
    void build();
    QWidget *buildBackgroundPanel();
    QWidget *buildTextPanel();
    QWidget *buildLayoutPanel();
    void showTemplate();
    void sizeChosen();
    void layoutMoved();
    void backgroundChanged();
    void choosePicture();
    void showPictureName(const QString &name, const QString &path);
    void chooseColour(QColor &colour, QPushButton *button);
    void fitIntoCard();
    void refresh();
    void announcePlaces();
    void keepAsOpened();
    bool finishSave(const card::TemplateChange &saved);

    card::CardLines m_lines;
    QFont m_cardFont;
    QImage m_avatar;
    card::模版信息 m_template;
    // The layout the card's size is scaled from: as opened, or as last placed by the member.
    card::模版信息 m_layoutBase;
    // The avatar box last shown, put back when the box is shown again.
    QRect m_hiddenBox;
    card::BackgroundDesign m_design;
    QImage m_background;
    bool m_backgroundStale = true;
    QImage m_card;
    QString m_savedPath;
    QString m_editedPath;
    QString m_pictureLabelText;
    // The background of the template being changed, drawn as it is while its size and framing
    // are as they were.
    QImage m_editedBackground;
    qint64 m_editedPicture = 0;

    // What the dialog opened on, to tell whether anything changed.
    card::模版信息 m_opened;
    QString m_openedName;
    QImage m_openedBackground;

    TemplateMakerPreview *m_preview = nullptr;
    QLabel *m_places = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_sizes = nullptr;
    QSpinBox *m_width = nullptr;
    QSpinBox *m_height = nullptr;
    QComboBox *m_backgroundKind = nullptr;
    QPushButton *m_firstColour = nullptr;
    QPushButton *m_secondColour = nullptr;
    QPushButton *m_picture = nullptr;
    QLabel *m_pictureName = nullptr;
    QSlider *m_zoom = nullptr;
    QSlider *m_panX = nullptr;
    QSlider *m_panY = nullptr;
    QPushButton *m_textColour = nullptr;
    QComboBox *m_font = nullptr;
    QSpinBox *m_fontSize = nullptr;
    QComboBox *m_weight = nullptr;
    QComboBox *m_effect = nullptr;
    QPushButton *m_effectColour = nullptr;
    QCheckBox *m_captions = nullptr;
    QSpinBox *m_spacing = nullptr;
    QCheckBox *m_showAvatar = nullptr;
    QComboBox *m_keyTarget = nullptr;
};

} // namespace ui
