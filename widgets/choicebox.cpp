/*
 * Builds the drop-down list and installs the units' accessibility factory once.
 */
#include "choicebox.h"

#include "accessibility.h"

ChoiceBox::ChoiceBox(QWidget *parent)
    : QComboBox(parent)
{
    widgets::installAccessibleUnits();
}

#include "moc_choicebox.cpp"
