#include "avatardrop.h"

#include "carddrag.h"
#include "dialoghost.h"
#include "editbox.h"
#include "windowmessages.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace ui {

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

namespace {

// The dropped file's name as the system spells it: the address's bytes, percent-decoding
// undone, which need not be UTF-8.
QByteArray systemName(const QUrl &url)
{
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

} // namespace

AvatarDrop::DroppedFile AvatarDrop::droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    DroppedFile dropped;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        // Qt spells file names in UTF-8: a name whose bytes are not UTF-8 (say GBK, from an
        // old archive) would come back as another name, so it is refused, not opened wrongly.
        const QByteArray name = systemName(url);
        const QString path = QFile::decodeName(name);
        if (QFile::encodeName(path) != name) {
            if (dropped.refusal.isEmpty())
                dropped.refusal = fileNameNotUtf8Text(QFileInfo(path).fileName());
            continue;
        }
        if (QFileInfo(path).isFile())
            return {path, {}};
    }
    return dropped;
}

bool AvatarDrop::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || (widget != m_window && !m_window->isAncestorOf(widget)))
        return false;
    // A unit that takes files of its own (the template chooser) is left to do so.
    if (widget->property(OwnDropsProperty).toBool())
        return false;

    auto *drop = static_cast<QDropEvent *>(event);
    // The card dragged from the preview and let go over the window would become its own
    // avatar, and its file would land in an edit box as text.
    if (drop->mimeData() && drop->mimeData()->hasFormat(CardDrag::cardMarkerFormat())) {
        drop->ignore();
        return true;
    }
    const DroppedFile dropped = droppedFile(drop->mimeData());
    // Text and web addresses go where they were dropped, as usual.
    if (dropped.path.isEmpty() && dropped.refusal.isEmpty())
        return false;
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type != QEvent::Drop)
        return true;
    if (!dropped.path.isEmpty()) {
        if (m_templateImporter && m_templateImporter(dropped.path))
            return true;
        if (!m_cardOpener || !m_cardOpener(dropped.path))
            m_avatarBox->setText(dropped.path);
    } else
        widgets::messageBox(m_window, notAnAvatarText(dropped.refusal));
    return true;
}

} // namespace ui

#include "moc_avatardrop.cpp"
