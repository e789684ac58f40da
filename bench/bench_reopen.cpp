// Opening a saved card again: the file read, its recipe checked, the card's picture decoded,
// the fields, template and avatar put back and the card composed. The figure that matters is
// that the card comes back the same: the run fails unless the fields and template are equal
// and the card is pixel-identical to the one saved.

#include "cardexport.h"
#include "cardfixture.h"
#include "cardopener.h"
#include "composition.h"
#include "openedcard.h"
#include "templates.h"
#include "testpictures.h"

#include <QComboBox>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using ui::CardOpener;
using ui::cardRecipe;
using ui::CardUnits;
using ui::初始化模版;
using ui::画名片;

namespace {

QStringList fieldsOf(const CardUnits &units)
{
    QStringList lines;
    for (const EditBox *box : units.textLineBoxes())
        lines << box->text();
    return lines;
}

void BM_OpenSavedCardAgain(benchmark::State &state)
{
    CardFixture card;
    初始化模版(card.units);
    const QStringList saved = {"苇舟", "苇舟小筑", "博主", "123456789", "除了她 不会再爱！"};
    card.setTexts(saved);
    card.units.组合框1->setCurrentIndex(2);
    QTemporaryDir dir;
    const QImage photo = patternPicture(QSize(640, 480));
    const QString avatar = dir.filePath("photo.png");
    photo.save(avatar);
    card.units.编辑框5->setText(avatar);
    composeWithAvatar(card.units);
    const QImage before = card.shown().convertToFormat(QImage::Format_RGB32);
    const QString path = dir.filePath("card.png");
    if (!card::exportCard(before, path, card::CardFormat::Png, cardRecipe(card.units)).inPlace()) {
        state.SkipWithError("the card could not be saved");
        return;
    }

    CardOpener opener(card.window.get(), card.units);
    bool same = true;
    for (auto _ : state) {
        state.PauseTiming();
        card.setTexts({"a", "b", "c", "d", "e"});
        card.units.组合框1->setCurrentIndex(0);
        card.units.编辑框5->setText(avatar);
        composeWithAvatar(card.units);
        state.ResumeTiming();

        opener.apply(card::openCardFile(path));
        画名片(card.units);

        state.PauseTiming();
        same = same && fieldsOf(card.units) == saved && card.units.组合框1->currentIndex() == 2
            && card.shown().convertToFormat(QImage::Format_RGB32) == before;
        state.ResumeTiming();
    }
    state.counters["identical"] = same ? 1 : 0;
    if (!same)
        state.SkipWithError("the card opened again differs from the card saved");
}
BENCHMARK(BM_OpenSavedCardAgain)->Unit(benchmark::kMillisecond);

} // namespace
