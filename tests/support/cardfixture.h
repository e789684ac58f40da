#pragma once

#include "cardboards.h"
#include "cardunits.h"
#include "commondialog.h"
#include "composition.h"
#include "documentbinding.h"
#include "drawingboard.h"
#include "editbox.h"
#include "picturecache.h"

#include <QComboBox>
#include <QImage>
#include <QWidget>
#include <memory>

// The units that the card works on, with the card's boards made as the window makes them, but
// without the window's layout.
struct CardFixture
{
    CardFixture(QSize frameClientSize = QSize(392, 184))
    {
        window = std::make_unique<QWidget>();
        units.画板1 = new DrawingBoard(window.get());
        units.画板1->setGeometry(QRect(QPoint(8, 8), frameClientSize));
        for (EditBox **editBox : {&units.编辑框1, &units.编辑框2, &units.编辑框3, &units.编辑框4,
                 &units.编辑框5, &units.编辑框6})
            *editBox = new EditBox(window.get());
        units.组合框1 = new QComboBox(window.get());
        units.通用对话框1 = new CommonDialog(window.get());
        ui::makeCardBoards(units);
        ui::connectCardDocument(units);
    }

    void setTexts(const QStringList &texts)
    {
        const auto boxes = units.textLineBoxes();
        for (std::size_t i = 0; i < boxes.size(); ++i)
            boxes[i]->setText(texts.value(int(i)));
    }

    QImage shown() const { return units.显示画板->image(); }

    std::unique_ptr<QWidget> window;
    ui::CardUnits units;
};

// The avatar is decoded off the window's thread: the card is composed, the decode waited for,
// and the card composed again with the picture.
inline void composeWithAvatar(ui::CardUnits &units)
{
    ui::画名片(units);
    units.document.pictures().waitUntilSettled();
    ui::画名片(units);
}
