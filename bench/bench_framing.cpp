// The cost of a framed avatar and of lines that shrink to fit: composing the card on a
// keystroke (the goal is 100 µs) and one move of a drag of the picture on the preview, painted,
// on the window's thread (the goal is 16 ms, one frame of the display).

#include "cardfixture.h"
#include "composition.h"
#include "fieldhints.h"
#include "previewframing.h"
#include "templates.h"
#include "testpictures.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using ui::avatarBox;
using ui::CardUnits;
using ui::FieldHints;
using ui::linesPastCard;
using ui::PreviewFraming;
using ui::初始化模版;
using ui::画名片;

namespace {

QString writePhoto(const QTemporaryDir &dir)
{
    const QImage photo = patternPicture(QSize(4000, 3000));
    const QString path = dir.filePath("photo.jpg");
    photo.save(path, "JPG", 90);
    return path;
}

// A card with a 4000 x 3000 photo cropped, zoomed, moved and cut round, and a signature that
// only fits when it is drawn smaller.
struct FramedCard : CardFixture
{
    explicit FramedCard(const QTemporaryDir &dir)
    {
        setTexts({"苇舟", "苇舟小筑", "博主", "123456789", QString(13, QChar(0x6C38))});
        card::AvatarFraming framing;
        framing.fit = card::AvatarFit::Crop;
        framing.zoom = 1.5;
        framing.pan = QPointF(0.3, 0.6);
        framing.corners = card::AvatarCorners::Circle;
        units.document.setFraming(framing);
        units.document.setShrinkToFit(true);
        units.编辑框5->setText(writePhoto(dir));
        初始化模版(units);
        composeWithAvatar(units);
        // A new picture is shown whole at first: the zoom and the pan are set once it is there.
        units.document.setFraming(framing);
        画名片(units);
    }
};

// A keystroke in the signature, which runs past the card: the card is composed and the lines
// still cut off are looked for. Argument 0: the photo cropped, zoomed, moved and cut round,
// the signature drawn smaller; 1: the same card as the card is by default, for comparison.
void BM_TypeWithFramedAvatarAndShrunkLine(benchmark::State &state)
{
    QTemporaryDir dir;
    FramedCard card(dir);
    if (card.units.document.shownAvatar().image().size() != QSize(480, 360))
        state.SkipWithError("the photo is not on the card cropped");
    if (state.range(0) == 1) {
        card.units.document.setFraming({});
        card.units.document.setShrinkToFit(false);
        composeWithAvatar(card.units);
    }
    const QString signature = card.units.编辑框6->text();
    int typed = 0;
    for (auto _ : state) {
        // A line never measured before, as each keystroke makes it.
        card.units.编辑框6->setText(signature + QString::number(typed++ % 1000));
        画名片(card.units);
        benchmark::DoNotOptimize(linesPastCard(card.units));
    }
}
BENCHMARK(BM_TypeWithFramedAvatarAndShrunkLine)->Arg(0)->Arg(1);

// One mouse move of a drag of the picture: the framing follows, the card is composed and the
// preview painted, all on the window's thread.
void BM_PreviewDragMove(benchmark::State &state)
{
    QTemporaryDir dir;
    FramedCard card(dir);
    card.window->resize(420, 220);
    card.window->show();
    QCoreApplication::processEvents();
    CardUnits &units = card.units;
    // The preview composes on each change of the card's document, and the fields' marks follow.
    new PreviewFraming(units);
    new FieldHints(units);
    DrawingBoard *board = units.显示画板;
    const QPoint centre = avatarBox(units).center();
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(
            type, QPointF(at), QPointF(board->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(board, &event);
    };
    send(QEvent::MouseButtonPress, centre, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        // To and fro, so that every move really moves the picture.
        step = (step + 1) % 20;
        send(QEvent::MouseMove, centre + QPoint(step < 10 ? step : 20 - step, step / 2),
            Qt::LeftButton);
        board->repaint();
    }
    send(QEvent::MouseButtonRelease, centre, Qt::NoButton);
}
BENCHMARK(BM_PreviewDragMove)->Unit(benchmark::kMicrosecond);

} // namespace
