#pragma once

#include <QColor>
#include <QWidget>

// A caption written line by line at a fixed pitch, so that every line stands where the layout
// puts it whatever the font's own line height; lines are separated by CR LF. No background
// unless a band colour is set.
class Label : public QWidget
{
    Q_OBJECT

public:
    explicit Label(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setTextColor(const QColor &color);
    QColor textColor() const { return m_textColor; }
    // Filled behind the caption, which is then centred vertically (title bars).
    void setBandColor(const QColor &color);
    int linePitch() const { return LinePitch; }
    QStringList lines() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_textColor = Qt::black;
    QColor m_bandColor;
    static constexpr int LinePitch = 12;
};
