#pragma once

#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>

class QMimeData;

namespace ui {

struct CardUnits;

// Lets the card be dragged out of the preview into a file manager, a browser's upload box or a
// chat window. The drag carries the card as PNG bytes and as a PNG file in the user's cache
// folder, named as the save dialog would name it. It starts only once the mouse has moved the
// platform's drag distance with the left button held on the card, so a click stays a click.
class CardDrag : public QObject
{
    Q_OBJECT

public:
    // Runs the drag; it takes the data. The default one runs a QDrag from the preview.
    using Starter = std::function<void(std::unique_ptr<QMimeData>)>;

    explicit CardDrag(CardUnits &card);

    // Marks a drag of the card, so that the window's own avatar drop leaves it alone.
    static QString cardMarkerFormat();
    // The folder the dragged files are written to.
    static QString dragFolder();

    // What a drag of the card as shown now carries; the file is written here.
    std::unique_ptr<QMimeData> cardData() const;
    void setStarter(Starter starter) { m_starter = std::move(starter); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startDrag(std::unique_ptr<QMimeData> data);

    CardUnits &m_card;
    Starter m_starter;
    bool m_pressed = false;
    QPoint m_pressedAt;
};

} // namespace ui
