#include "choicebox.h"

#include "accessibility.h"

ChoiceBox::ChoiceBox(QWidget *parent)
    : QComboBox(parent)
{
    widgets::installAccessibleUnits();
}
