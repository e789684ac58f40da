#pragma once

#include <QStringList>
#include <QtGlobal>
#include <mutex>

// Captures Qt's messages while it lives, each as "category|type|text" (type as QtMsgType's
// number); messages from any thread are kept. One capture at a time.
class MessageCapture
{
public:
    MessageCapture()
    {
        std::lock_guard lock(mutex());
        lines().clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
                std::lock_guard lock(mutex());
                lines() << QStringLiteral("%1|%2|%3")
                               .arg(QString::fromUtf8(context.category ? context.category : ""),
                                   QString::number(type), message);
            });
    }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList messages() const
    {
        std::lock_guard lock(mutex());
        return lines();
    }
    // Warnings, criticals and fatals, leaving debug and info messages out.
    int warnings() const
    {
        int count = 0;
        for (const QString &line : messages()) {
            const int type = line.section(QLatin1Char('|'), 1, 1).toInt();
            count += type != QtDebugMsg && type != QtInfoMsg;
        }
        return count;
    }

private:
    static QStringList &lines()
    {
        static QStringList list;
        return list;
    }
    static std::mutex &mutex()
    {
        static std::mutex lock;
        return lock;
    }

    QtMessageHandler m_previous;
};
