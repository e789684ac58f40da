// A member's own templates: composing a card with one (it runs on every keystroke), the template
// maker's preview after a change, and building the templates at start with a full folder.
// `bench_templates --make-templates <folder> <count>` writes that many templates into
// <folder>/namecard/templates for bench/template_start.sh.

#include "benchapplication.h"
#include "cardfixture.h"
#include "composition.h"
#include "fakedialoghost.h"
#include "membertemplates.h"
#include "templatebackground.h"
#include "templatefile.h"
#include "templatemaker.h"
#include "templates.h"
#include "templatestore.h"
#include "testpictures.h"

#include <QDir>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>

using card::BackgroundDesign;
using card::BuiltinTemplateCount;
using card::CardLines;
using card::defaultFont;
using card::designedBackground;
using card::saveNewTemplate;
using card::TextEffect;
using card::模版信息;
using card::模版表;

namespace {

// The heaviest common background of a member's template: a gradient.
QImage gradientBackground()
{
    BackgroundDesign design;
    design.kind = BackgroundDesign::Kind::Gradient;
    return designedBackground(design, QSize(550, 150));
}

// Writes count templates into <data>/namecard/templates; false when one could not be saved.
bool makeTemplates(const QString &data, int count)
{
    qputenv("XDG_DATA_HOME", data.toUtf8());
    for (int i = 0; i < count; ++i) {
        if (!saveNewTemplate(wideTemplate(QStringLiteral("模版%1").arg(i, 2, 10, QChar('0'))),
                gradientBackground())
                 .done())
            return false;
    }
    return true;
}

struct MemberCard : CardFixture
{
    explicit MemberCard(int templates)
    {
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        makeTemplates(data.path(), templates);
        setTexts({"苇舟", "苇舟小筑", "博主", "123456789", "除了她 不会再爱！"});
    }
    QTemporaryDir data;
};

void BM_ComposeMemberTemplate(benchmark::State &state)
{
    MemberCard card(1);
    ui::初始化模版(card.units);
    // Arg 0: the built-in first template, the floor to compare with.
    card.units.组合框1->setCurrentIndex(state.range(0) ? int(BuiltinTemplateCount) : 0);
    ui::画名片(card.units);
    if (state.range(0) && card.shown().size() != QSize(550, 150))
        state.SkipWithError("the member's template is not chosen");
    for (auto _ : state)
        ui::画名片(card.units);
}
BENCHMARK(BM_ComposeMemberTemplate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The four built-in templates with 0 or 50 of the member's in the folder: the templates are
// built and the first card composed, as at start.
void BM_InitTemplates(benchmark::State &state)
{
    MemberCard card(int(state.range(0)));
    for (auto _ : state)
        ui::初始化模版(card.units);
    state.counters["templates"] = double(模版表.size());
}
BENCHMARK(BM_InitTemplates)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

template <typename Widget> Widget *named(QWidget *dialog, const QString &name)
{
    for (Widget *widget : dialog->findChildren<Widget *>())
        if (widget->accessibleName() == name)
            return widget;
    return nullptr;
}

// One change in the maker and its preview drawn anew, on the window's thread: a text setting
// (the card only), and the picture's zoom (the background framed again from a 12-MP photo).
void BM_MakerPreviewAfterChange(benchmark::State &state)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    CardLines lines = {QStringLiteral("苇舟"), QStringLiteral("苇舟小筑"), QStringLiteral("博主"),
        QStringLiteral("123456789"), QStringLiteral("除了她 不会再爱！")};
    ui::TemplateMaker maker(nullptr, lines, defaultFont());
    named<QSpinBox>(&maker, QStringLiteral("名片宽度"))->setValue(550);
    named<QSpinBox>(&maker, QStringLiteral("名片高度"))->setValue(150);
    auto *spacing = named<QSpinBox>(&maker, QStringLiteral("行距"));
    auto *zoom = named<QSlider>(&maker, QStringLiteral("图片缩放"));
    const bool background = state.range(0) == 1;
    if (background) {
        const QImage photo = patternPicture(QSize(4000, 3000));
        const QString path = data.filePath(QStringLiteral("photo.jpg"));
        photo.save(path, "JPG", 90);
        FakeDialogHost host;
        host.answerNextFileDialog(path);
        named<QPushButton>(&maker, QStringLiteral("背景图片"))->click();
        if (maker.background().pixel(0, 0) == designedBackground({}, QSize(550, 150)).pixel(0, 0))
            state.SkipWithError("the photo is not the background");
    }
    int step = 0;
    for (auto _ : state) {
        ++step;
        if (background)
            zoom->setValue(100 + step % 2);
        else
            spacing->setValue(20 + step % 2);
    }
    state.SetLabel(background ? "picture zoom" : "line spacing");
}
BENCHMARK(BM_MakerPreviewAfterChange)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--make-templates") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication application(argc, argv);
        if (!makeTemplates(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]))) {
            fprintf(stderr, "bench_templates: could not write the templates\n");
            return 1;
        }
        return 0;
    }
    BenchApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
