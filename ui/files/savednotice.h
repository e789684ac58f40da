#pragma once

#include <QLabel>
#include <QTimer>

// A short note under the buttons that says where the card was saved and how large the file is,
// and goes away by itself after a few seconds. A file too large for most forums' signatures
// adds a line that suggests PNG. It never takes the focus nor waits for the user, and lets
// clicks through to what it lies over.
class SavedNotice : public QLabel
{
    Q_OBJECT

public:
    explicit SavedNotice(QWidget *parent);

    static constexpr int ShownMs = 4000;
    // Forums often take signature pictures up to this size.
    static constexpr qint64 ForumLimitBytes = 100 * 1024;

    // Its place, which it keeps but for growing downwards to fit a longer note.
    void place(const QRect &geometry);
    void showSaved(const QString &path);

private:
    QTimer *m_hideTimer;
    int m_minimumHeight = 0;
};
