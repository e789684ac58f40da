#include "savednotice.h"

#include "cardformats.h"

#include <QAccessibleWidget>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <algorithm>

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
    setWordWrap(true);
    // A file's name is shown as it is, never read as markup.
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
    // Grown to fit a long note, it may lie over the links below it for a few seconds.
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
    m_minimumHeight = geometry.height();
    setGeometry(geometry);
}

void SavedNotice::showSaved(const QString &path)
{
    const QFileInfo saved(path);
    const qint64 bytes = saved.size();
    const QString size = QStringLiteral("（%1）").arg(sizeText(bytes));
    // A deep path is shortened in the middle so the file's name and its size always show.
    const QString shown = fontMetrics().elidedText(QDir::toNativeSeparators(path), Qt::ElideMiddle,
        2 * (width() - 8) - fontMetrics().horizontalAdvance(size));
    QString text = QStringLiteral("名片已保存到：%1%2").arg(shown, size);
    if (bytes > ForumLimitBytes && cardformats::formatNamed(saved.suffix()) != CardFormat::Png)
        text += QStringLiteral("\n文件较大，论坛签名图常限 100 KB 以内，可改存为 PNG");
    setText(text);
    setToolTip(QDir::toNativeSeparators(path));
    resize(width(), std::max(m_minimumHeight, heightForWidth(width())));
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
