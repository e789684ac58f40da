// The floor for the first card: the least a Qt Widgets program does to show a 300 × 140 picture
// where namecard shows its first card. It opens a window of the same size in the same place and
// shows the first template's background at the card's place inside it, so that
// first_card_latency, watching the same pixel, measures both programs alike.
//
// usage: bare_window

#include "assets.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace {

// As in namecard: the window's place and size, the preview frame at (8, 8), and the card
// centred in the 392 × 184 frame at (46, 22).
constexpr int WindowLeft = 50, WindowTop = 50, WindowWidth = 635, WindowHeight = 426;
constexpr int CardLeft = 8 + 46, CardTop = 8 + 22, CardWidth = 300, CardHeight = 140;

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.move(WindowLeft, WindowTop);
    window.resize(WindowWidth, WindowHeight);

    QPixmap picture;
    picture.loadFromData(assets::bytes(QStringLiteral("模版背景1")), "GIF");
    auto *card = new QLabel(&window);
    card->setGeometry(CardLeft, CardTop, CardWidth, CardHeight);
    card->setPixmap(picture);

    window.show();
    return app.exec();
}
