#include "carddrag.h"

#include "cardexport.h"
#include "cardformats.h"
#include "cardunits.h"
#include "composition.h"
#include "drawingboard.h"
#include "editbox.h"
#include "files.h"
#include "savename.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QUrl>

namespace ui {

CardDrag::CardDrag(CardUnits &card)
    : QObject(card.画板1)
    , m_card(card)
{
    setObjectName(QStringLiteral("cardDrag"));
    // Presses on the card reach the frame too: the board that shows the card leaves them.
    card.画板1->installEventFilter(this);
}

QString CardDrag::cardMarkerFormat()
{
    return QStringLiteral("application/x-namecard-card");
}

QString CardDrag::dragFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("dragged"));
}

std::unique_ptr<QMimeData> CardDrag::cardData() const
{
    auto data = std::make_unique<QMimeData>();
    if (!m_card.显示画板)
        return data;
    const QImage card = m_card.显示画板->image().convertToFormat(QImage::Format_RGB32);
    // The dragged file is a saved card like any other: it can be opened again.
    const QByteArray png = card::encodeCard(card, card::CardFormat::Png, cardRecipe(m_card));

    data->setData(card::formats::mimeTypeOf(card::CardFormat::Png), png);
    data->setImageData(card);
    data->setData(cardMarkerFormat(), QByteArray());
    // A file manager makes a file of a drop, and most upload boxes take only files.
    const QString name
        = QFileInfo(card::suggestedCardFileName(m_card.document.lines()[0])).completeBaseName()
        + QStringLiteral(".png");
    const QString folder = dragFolder();
    const QString path = QDir(folder).filePath(name);
    if (QDir().mkpath(folder) && sys::saveFile(path, png).inPlace())
        data->setUrls({QUrl::fromLocalFile(path)});
    return data;
}

bool CardDrag::eventFilter(QObject *, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
        && type != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    DrawingBoard *board = m_card.显示画板;
    if (type == QEvent::MouseButtonPress) {
        m_pressed = mouse->button() == Qt::LeftButton && board && board->isVisible()
            && board->rect().contains(board->mapFromGlobal(global));
        m_pressedAt = global;
    } else if (type == QEvent::MouseButtonRelease) {
        m_pressed = false;
    } else if (m_pressed && (mouse->buttons() & Qt::LeftButton)
        && (global - m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressed = false;
        startDrag(cardData());
        return true;
    }
    // Whatever a press or a click did before goes on as it did.
    return false;
}

void CardDrag::startDrag(std::unique_ptr<QMimeData> data)
{
    if (m_starter) {
        m_starter(std::move(data));
        return;
    }
    auto *drag = new QDrag(m_card.画板1);
    const QImage card = m_card.显示画板->image();
    // Half the size the preview shows it at, which is the card's own unless it is larger.
    const QSize shown = m_card.显示画板->clientSize() / 2;
    drag->setPixmap(QPixmap::fromImage(
        card.scaled(shown.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    drag->setHotSpot(QPoint(drag->pixmap().width() / 2, drag->pixmap().height() / 2));
    drag->setMimeData(data.release());
    drag->exec(Qt::CopyAction);
}

} // namespace ui

#include "moc_carddrag.cpp"
