#pragma once

#include "carddocument.h"

#include <QSize>
#include <array>

class CommonDialog;
class DrawingBoard;
class QComboBox;
class EditBox;

namespace ui {

// The units of the window that the card reads and writes, by their layout names, and the
// document that holds the card they show.
struct CardUnits
{
    // The five text lines: nickname, forum name, position, QQ number; 编辑框6 the signature.
    EditBox *编辑框1 = nullptr;
    EditBox *编辑框2 = nullptr;
    EditBox *编辑框3 = nullptr;
    EditBox *编辑框4 = nullptr;
    // The avatar picture's file path.
    EditBox *编辑框5 = nullptr;
    EditBox *编辑框6 = nullptr;
    // The template chooser; item k belongs to template k + 1.
    QComboBox *组合框1 = nullptr;
    // The preview frame, and inside it the board that shows (and saves) the last card.
    DrawingBoard *画板1 = nullptr;
    DrawingBoard *显示画板 = nullptr;
    // The hidden board on which each card is composed before it is shown in one copy.
    DrawingBoard *合成画板 = nullptr;
    // The part of 画板1, from its top-left corner, where the card can be seen: what no other
    // unit covers. Empty: the whole of 画板1.
    QSize previewRoom;
    CommonDialog *通用对话框1 = nullptr;

    // The card itself: every unit above writes its input there and shows what it holds.
    CardDocument document;

    // The five text lines in the order the card writes them.
    std::array<EditBox *, 5> textLineBoxes() const
    {
        return {编辑框1, 编辑框2, 编辑框3, 编辑框4, 编辑框6};
    }
};

} // namespace ui
