#include "savednotice.h"

#include "cardformats.h"
#include "windowmessages.h"

#include <QAccessibleWidget>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

namespace ui {

namespace {

// An alert to a screen reader, which reads it as it appears (AT-SPI's "showing" of an alert),
// with its text as its name.
class NoticeAccessible final : public QAccessibleWidget
{
public:
    explicit NoticeAccessible(SavedNotice *notice)
        : QAccessibleWidget(notice, QAccessible::AlertMessage)
    { }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<SavedNotice *>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *accessibleNotice(const QString &className, QObject *object)
{
    if (className == QLatin1String(SavedNotice::staticMetaObject.className()))
        return new NoticeAccessible(static_cast<SavedNotice *>(object));
    return nullptr;
}

// A file's size as people read it: whole KB, or MB with one decimal from 1 MB on.
QString sizeText(qint64 bytes)
{
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(std::max<qint64>(1, (bytes + 512) / 1024));
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
}

} // namespace

SavedNotice::SavedNotice(QWidget *parent)
    : QLabel(parent)
    , m_hideTimer(new QTimer(this))
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleNotice);
        return true;
    }();
    (void)factoryInstalled;
    setObjectName(QStringLiteral("savedNotice"));
    // Every line is fitted to the width here: nothing wraps onto what lies below.
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A file's name is shown as it is, never read as markup.
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
    // It never takes a click from what lies around it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("QLabel { background: #fff8dc; color: #333333; "
                                 "border: 1px solid #d4c58a; padding: 1px 3px; }"));
    hide();
    m_hideTimer->setObjectName(QStringLiteral("hideTimer"));
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(ShownMs);
    connect(m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

void SavedNotice::place(const QRect &geometry)
{
    setGeometry(geometry);
}

void SavedNotice::showSaved(const QString &path)
{
    const QFileInfo saved(path);
    const qint64 bytes = saved.size();
    const QString size = QStringLiteral("（%1）").arg(sizeText(bytes));
    const bool large = bytes > ForumLimitBytes
        && card::formats::formatNamed(saved.suffix()) != card::CardFormat::Png;
    // The whole note, for the tooltip and a screen reader's description.
    QString full = cardSavedToText(path, size);
    if (large)
        full += QLatin1Char('\n') + LargeFileHint;

    // What shows keeps to the notice's place, which lies between the buttons and the links: one
    // line for the file's name (shortened in the middle when long, so its extension shows) and
    // size, and a short hint under it when there is room for it; the folder is in the tooltip.
    const QFontMetrics metrics = fontMetrics();
    const int room = std::max(0, contentsRect().width() - 2 * margin() - 8);
    const QString lead = cardSavedLeadText();
    QStringList lines {lead
        + metrics.elidedText(saved.fileName(), Qt::ElideMiddle,
            room - metrics.horizontalAdvance(lead) - metrics.horizontalAdvance(size))
        + size};
    if (large)
        lines << metrics.elidedText(ShortLargeFileHint, Qt::ElideRight, room);
    while (lines.size() > 1
        && int(lines.size()) * metrics.lineSpacing() > contentsRect().height() - 2 * margin())
        lines.removeLast();
    showText(lines.join(QLatin1Char('\n')), full);
}

void SavedNotice::showNote(const QString &text)
{
    const int room = std::max(0, contentsRect().width() - 2 * margin() - 8);
    showText(fontMetrics().elidedText(text, Qt::ElideMiddle, room), text);
}

void SavedNotice::showText(const QString &shown, const QString &full)
{
    setText(shown);
    setToolTip(full);
    setAccessibleDescription(full);
    const bool wasShown = isVisible();
    show();
    raise();
    // Shown again while still up, it appears to change only its text.
    if (wasShown) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    m_hideTimer->start();
}

} // namespace ui

#include "moc_savednotice.cpp"
