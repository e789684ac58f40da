#include "avatardrop.h"

#include "carddrag.h"
#include "editbox.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

AvatarDrop::AvatarDrop(QWidget *window, EditBox *avatarBox)
    : QObject(window)
    , m_window(window)
    , m_avatarBox(avatarBox)
{
    setObjectName(QStringLiteral("avatarDrop"));
    window->setAcceptDrops(true);
    // Drops aimed at any unit of the window, the web view's inner widgets among them, pass here
    // first.
    qApp->installEventFilter(this);
}

QString AvatarDrop::droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            return url.toLocalFile();
    }
    return {};
}

bool AvatarDrop::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || (widget != m_window && !m_window->isAncestorOf(widget)))
        return false;

    auto *drop = static_cast<QDropEvent *>(event);
    // The card dragged from the preview and let go over the window would become its own
    // avatar, and its file would land in an edit box as text.
    if (drop->mimeData() && drop->mimeData()->hasFormat(CardDrag::cardMarkerFormat())) {
        drop->ignore();
        return true;
    }
    const QString path = droppedFile(drop->mimeData());
    // Text and web addresses go where they were dropped, as usual.
    if (path.isEmpty())
        return false;
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop)
        m_avatarBox->setText(path);
    return true;
}
