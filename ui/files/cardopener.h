#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <functional>

namespace card {
struct OpenedCard;
} // namespace card
class QAction;
class QWidget;

namespace ui {

struct CardUnits;

// 打开名片: a card that this program saved as PNG or GIF is opened again from the file dialog
// (Ctrl+Shift+O, the preview's menu and the window's menu) or dropped on the window. Its five
// lines go back into their fields, its template is chosen again and long lines shrink as they did;
// the avatar is the one drawn on the card, stretched into its box as it is, until a picture is
// chosen. A template that is not installed gives way to the
// first, and the user is told so. The file is read and decoded off the window's thread; the card
// arrives when it is ready, and a card opened after it wins over one still on its way.
class CardOpener : public QObject
{
    Q_OBJECT

public:
    // What reads a card file; on a worker thread, never the window's.
    using Reader = std::function<card::OpenedCard(const QString &path)>;

    CardOpener(QWidget *window, CardUnits &card);

    QAction *openAction() const { return m_open; }

    // Asks for a card file and starts opening it; a file that is no card of ours is reported.
    void chooseAndOpen();

    // Starts opening the file and returns at once; what it is, is known only once it is read.
    void open(const QString &path);

    // For a dropped file. False, with nothing changed or said, for a file that carries no
    // recipe of ours where a card of ours has it (right after a PNG's header, at a GIF's end):
    // the drop then takes it as the avatar at once. True when the file is being opened: a card of
    // ours is opened, also when its recipe is broken (which is reported), and a file that turns
    // out to be no card after all becomes the avatar once that is known.
    bool openIfCard(const QString &path);

    // The card's lines, template and avatar into the window, and the card composed anew.
    void apply(const card::OpenedCard &opened);

    // True while a file is being read.
    bool busy() const { return m_pending > 0; }

    // Another reader (tests): to see on which thread the reading runs, or to hold it.
    void setReader(Reader reader) { m_reader = std::move(reader); }

signals:
    // A file asked for has been read and its card applied, reported or passed on as the
    // avatar; or dropped, when another file was asked for meanwhile.
    void finished();

private:
    enum class Unknown { Report, AsAvatar };
    void start(const QString &path, Unknown unknown);
    void arrived(
        quint64 request, const QString &path, Unknown unknown, const card::OpenedCard &opened);
    void reportFailure(const QString &path, const QString &reason);

    QWidget *m_window;
    CardUnits &m_card;
    QAction *m_open = nullptr;
    Reader m_reader;
    QThreadPool m_pool;
    quint64 m_request = 0;
    int m_pending = 0;
};

} // namespace ui
