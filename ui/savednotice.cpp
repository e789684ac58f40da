#include "savednotice.h"

#include <QDir>
#include <QFontMetrics>

SavedNotice::SavedNotice(QWidget *parent)
    : QLabel(parent)
    , m_hideTimer(new QTimer(this))
{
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
    show();
    raise();
    m_hideTimer->start();
}
