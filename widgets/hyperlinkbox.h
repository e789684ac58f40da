#pragma once

#include <QColor>
#include <QWidget>

// A caption that opens its target address in the user's browser when clicked, or when Enter or
// Space is pressed while it has the focus (it is a Tab stop). It shows its normal colour, and
// its hover colour while the pointer is over it; the focus is drawn as a dotted frame.
class HyperlinkBox : public QWidget
{
    Q_OBJECT

public:
    explicit HyperlinkBox(QWidget *parent = nullptr);

    void setCaption(const QString &caption);
    QString caption() const { return m_caption; }
    void setTarget(const QString &address) { m_target = address; }
    QString target() const { return m_target; }
    void setColors(const QColor &normal, const QColor &hover);
    QColor normalColor() const { return m_normal; }
    QColor hoverColor() const { return m_hover; }
    // Opens the target in the user's browser.
    void open();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_caption;
    QString m_target;
    QColor m_normal = Qt::blue;
    QColor m_hover = Qt::red;
    bool m_hovered = false;
};
