// How long composing a card takes: it runs on every typed character.

#include "cardunits.h"
#include "commondialog.h"
#include "composition.h"
#include "defaultfont.h"
#include "dialoghost.h"
#include "drawingboard.h"
#include "editbox.h"
#include "export.h"
#include "templates.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

namespace {

// The card's units as the window sets them up, without the rest of the window.
struct Card
{
    Card()
    {
        units.画板1 = new DrawingBoard(&window);
        units.画板1->setGeometry(8, 8, 392, 184);
        for (EditBox **box : {&units.编辑框1, &units.编辑框2, &units.编辑框3, &units.编辑框4,
                 &units.编辑框5, &units.编辑框6})
            *box = new EditBox(&window);
        units.编辑框1->setText("苇舟");
        units.编辑框2->setText("苇舟小筑");
        units.编辑框3->setText("博主");
        units.编辑框4->setText("123456789");
        units.编辑框6->setText("除了她 不会再爱！");
        units.组合框1 = new QComboBox(&window);
        units.通用对话框1 = new CommonDialog(&window);
        units.显示画板 = units.画板1->copy();
        units.合成画板 = units.画板1->copy();
        for (DrawingBoard *board : {units.显示画板, units.合成画板}) {
            board->setBackgroundPicture({});
            board->hide();
        }
        units.显示画板->setParent(units.画板1);
        初始化模版(units);
    }

    QWidget window;
    CardUnits units;
};

QString makeJpeg(const QTemporaryDir &dir, QSize size)
{
    QImage photo(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x * 255 / size.width(), y * 255 / size.height(), (x ^ y) & 0xFF);
    }
    const QString path
        = dir.filePath(QString("photo-%1x%2.jpg").arg(size.width()).arg(size.height()));
    photo.save(path, "JPG", 90);
    return path;
}

// Answers every save dialog with one path, as a user saving card after card would.
class SaveTo final : public DialogHost
{
public:
    explicit SaveTo(QString path)
        : m_path(std::move(path))
    {
        runtime::setDialogHost(this);
    }
    ~SaveTo() override { runtime::setDialogHost(nullptr); }
    std::optional<QString> chooseFile(const FileDialogRequest &) override { return m_path; }
    void showMessage(QWidget *, const QString &) override { }
    bool openWebAddress(const QUrl &) override { return false; }

private:
    QString m_path;
};

void BM_ComposeBuiltinAvatar(benchmark::State &state)
{
    Card card;
    for (auto _ : state)
        画名片(card.units);
}
BENCHMARK(BM_ComposeBuiltinAvatar);

void BM_ComposeLargeJpegAvatar(benchmark::State &state)
{
    QTemporaryDir dir;
    Card card;
    card.units.编辑框5->setText(makeJpeg(dir, QSize(4000, 3000)));
    for (auto _ : state)
        画名片(card.units);
}
BENCHMARK(BM_ComposeLargeJpegAvatar);

void BM_ComposeAndSaveBmp(benchmark::State &state)
{
    QTemporaryDir dir;
    Card card;
    card.units.编辑框5->setText(makeJpeg(dir, QSize(400, 200)));
    SaveTo host(dir.filePath("card.bmp"));
    for (auto _ : state) {
        画名片(card.units);
        保存名片(card.units);
    }
}
BENCHMARK(BM_ComposeAndSaveBmp);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(runtime::defaultFont());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
