#pragma once

#include <QObject>

class QMenu;
class QPoint;

namespace ui {

struct CardUnits;

// The preview for keyboard and screen-reader users. It is named 名片预览 and its description
// reads the card as last composed (template, lines, avatar); once it holds the card it is a Tab
// stop, and its menu opens on the Menu key and on Shift+F10 as on a right click.
class PreviewAccess : public QObject
{
    Q_OBJECT

public:
    explicit PreviewAccess(CardUnits &card);

    static QString previewName();
    // What a screen reader reads for the card the preview shows.
    static QString describe(const CardUnits &card);

    // Once the card's boards exist: the preview becomes a Tab stop (the boards copied from it
    // stay out of the focus chain).
    void cardBoardsMade();

    // The menu last opened from the keyboard, while it is open.
    QMenu *openMenu() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Follows the card's document: a screen reader hears of each change through the
    // description.
    void cardChanged();
    void openMenuAt(const QPoint &position);

    CardUnits &m_card;
};

} // namespace ui
