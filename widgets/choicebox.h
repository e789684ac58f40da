#pragma once

#include <QComboBox>

// A drop-down list whose accessible name is its own (the caption beside it), not its current
// item: on Linux Qt names a combo box after its current text and leaves the caption to label
// relations, which a painted caption column cannot give. The current item is its value.
class ChoiceBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ChoiceBox(QWidget *parent = nullptr);
};
