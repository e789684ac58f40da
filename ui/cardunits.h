#pragma once

#include "picture.h"

#include <QString>
#include <array>

class CommonDialog;
class DrawingBoard;
class QComboBox;
class EditBox;

// The units of the window that the card reads and writes, by their layout names.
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
    CommonDialog *通用对话框1 = nullptr;

    // The avatar on the card last shown, and the file it came from (empty for the built-in
    // avatar): it stays on the card while a newly named picture is being decoded, and a saved
    // animation takes its frames from that file.
    Picture shownAvatar;
    QString shownAvatarPath;

    // The five text lines in the order the card writes them.
    std::array<EditBox *, 5> textLineBoxes() const
    {
        return {编辑框1, 编辑框2, 编辑框3, 编辑框4, 编辑框6};
    }
};
