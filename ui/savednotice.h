#pragma once

#include <QLabel>
#include <QTimer>

// A short note under the buttons that says where the card was saved, and goes away by itself
// after a few seconds. It never takes the focus nor waits for the user.
class SavedNotice : public QLabel
{
    Q_OBJECT

public:
    explicit SavedNotice(QWidget *parent);

    static constexpr int ShownMs = 4000;

    void showSaved(const QString &path);

private:
    QTimer *m_hideTimer;
};
