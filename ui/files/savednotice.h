#pragma once

#include <QLabel>
#include <QTimer>

namespace ui {

// A short note under the buttons that says where the card was saved and how large the file is,
// and goes away by itself after a few seconds. A file too large for most forums' signatures
// adds a line that suggests PNG. It keeps to its place (never over the links below it): the
// file's name shows (shortened to fit), and the whole note, with the folder, is its tooltip and
// its accessible description.
// It never takes the focus nor waits for the user, and lets clicks through.
class SavedNotice : public QLabel
{
    Q_OBJECT

public:
    explicit SavedNotice(QWidget *parent);

    static constexpr int ShownMs = 4000;
    // Forums often take signature pictures up to this size.
    static constexpr qint64 ForumLimitBytes = 100 * 1024;
    static inline const QString LargeFileHint
        = QStringLiteral("文件较大，论坛签名图常限 100 KB 以内，可改存为 PNG");
    // The hint as it shows under the path, in the room there is.
    static inline const QString ShortLargeFileHint = QStringLiteral("超过 100 KB，可改存 PNG");

    // Its place, which it keeps whatever the note.
    void place(const QRect &geometry);
    void showSaved(const QString &path);
    // A note of another kind (a template imported), in one line shortened to fit, whole in
    // its tooltip and description.
    void showNote(const QString &text);

private:
    void showText(const QString &shown, const QString &full);

    QTimer *m_hideTimer;
};

} // namespace ui
