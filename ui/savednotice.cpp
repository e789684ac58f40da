#include "savednotice.h"

#include <QAccessibleWidget>
#include <QDir>
#include <QFontMetrics>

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
    if (className == QLatin1String("SavedNotice"))
        return new NoticeAccessible(static_cast<SavedNotice *>(object));
    return nullptr;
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
    setWordWrap(true);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("QLabel { background: #fff8dc; color: #333333; "
                                 "border: 1px solid #d4c58a; padding: 1px 3px; }"));
    hide();
    m_hideTimer->setObjectName(QStringLiteral("hideTimer"));
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(ShownMs);
    connect(m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

void SavedNotice::showSaved(const QString &path)
{
    // A deep path is shortened in the middle so the file's name always shows.
    const QString shown = fontMetrics().elidedText(
        QDir::toNativeSeparators(path), Qt::ElideMiddle, 2 * (width() - 8));
    setText(QStringLiteral("名片已保存到：%1").arg(shown));
    setToolTip(QDir::toNativeSeparators(path));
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

#include "moc_savednotice.cpp"
