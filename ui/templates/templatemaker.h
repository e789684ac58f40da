#pragma once

#include "cardrenderer.h"
#include "templatebackground.h"
#include "templates.h"

#include <QDialog>
#include <QFont>
#include <QImage>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class TemplateMakerPreview;

// 模版制作: the member makes a template of their own: background (a picture framed by zoom and
// pan, a plain colour or a two-colour gradient), card size, text colour, font, size, weight,
// outline or shadow, captions, line spacing, the avatar box and the text's origin, and a name.
// The preview is drawn by the card's own renderer with the window's lines. Saving writes the
// template into the member's folder.
class TemplateMaker : public QDialog
{
    Q_OBJECT

public:
    TemplateMaker(QWidget *parent, const CardLines &lines, const QFont &cardFont);

    // The template as set now, and its background at the card's size.
    const 模版信息 &currentTemplate() const { return m_template; }
    const QImage &background() const { return m_background; }
    // The card the preview shows.
    const QImage &previewCard() const { return m_card; }
    // The file saved, once the dialog has been accepted.
    const QString &savedPath() const { return m_savedPath; }

    // Saves the template under its name; false, the member told why, when it cannot be.
    bool save();

private:
    QWidget *buildBackgroundPanel();
    QWidget *buildTextPanel();
    QWidget *buildLayoutPanel();
    void sizeChosen();
    void backgroundChanged();
    void choosePicture();
    void chooseColour(QColor &colour, QPushButton *button);
    void fitIntoCard();
    void refresh();

    CardLines m_lines;
    QFont m_cardFont;
    QImage m_avatar;
    模版信息 m_template;
    BackgroundDesign m_design;
    QImage m_background;
    bool m_backgroundStale = true;
    QImage m_card;
    QString m_savedPath;

    TemplateMakerPreview *m_preview = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_sizes = nullptr;
    QSpinBox *m_width = nullptr;
    QSpinBox *m_height = nullptr;
    QComboBox *m_backgroundKind = nullptr;
    QPushButton *m_firstColour = nullptr;
    QPushButton *m_secondColour = nullptr;
    QPushButton *m_picture = nullptr;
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
