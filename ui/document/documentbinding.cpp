#include "documentbinding.h"

#include "cardunits.h"
#include "composition.h"
#include "drawingboard.h"
#include "editbox.h"

#include <QComboBox>
#include <memory>

namespace ui {

namespace {

card::CardLines linesIn(const CardUnits &units)
{
    card::CardLines lines;
    const auto boxes = units.textLineBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        lines[i] = boxes[i]->text();
    return lines;
}

} // namespace

void connectCardDocument(CardUnits &units)
{
    // While the boxes are being set to the document's lines, their events are the document's
    // own echo: taking a half-set form back would undo the change.
    auto showing = std::make_shared<bool>(false);
    units.编辑框1->setContentChangedHandler([&units, showing] {
        if (!*showing)
            units.document.setFields(linesIn(units), units.编辑框5->text());
    });
    for (EditBox *box : units.textLineBoxes()) {
        if (box != units.编辑框1)
            box->routeEventsTo(units.编辑框1);
    }
    units.编辑框5->routeEventsTo(units.编辑框1);
    // What the boxes hold from the layout is the document's first content.
    units.document.setFields(linesIn(units), units.编辑框5->text());
    // A choice made by the member or set by the program alike.
    QObject::connect(units.组合框1, &QComboBox::currentIndexChanged, &units.document,
        [&units](int index) { units.document.setTemplatePosition(index + 1); });

    QObject::connect(&units.document, &CardDocument::changed, units.画板1, [&units, showing] {
        const CardDocument &document = units.document;
        *showing = true;
        const auto boxes = units.textLineBoxes();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i]->text() != document.lines()[i])
                boxes[i]->setText(document.lines()[i]);
        }
        if (units.编辑框5->text() != document.avatarText())
            units.编辑框5->setText(document.avatarText());
        const int index = int(document.templatePosition()) - 1;
        if (index < units.组合框1->count() && units.组合框1->currentIndex() != index)
            units.组合框1->setCurrentIndex(index);
        *showing = false;
        画名片(units);
    });
}

} // namespace ui
