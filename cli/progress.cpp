/*
 * Draws one progress line on a terminal stream and rewrites it in place with a carriage return and
 * the erase-line sequence. The clock starts at construction and throttles show; clear erases the
 * line only after show has drawn it.
 */
#include "progress.h"

#include "language.h"

#include <QByteArray>

namespace cli {

namespace {

QString clockText(qint64 seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

ProgressLine::ProgressLine(std::FILE *terminal)
    : m_terminal(terminal)
{
    m_clock.start();
}

void ProgressLine::show(qint64 done, qint64 failed, qint64 total, double fraction, bool force)
{
    const qint64 now = m_clock.elapsed();
    // Redraws at most every 200 ms unless forced; m_lastShown starts at -1000, so the first call
    // draws.
    if (!force && now - m_lastShown < 200)
        return;
    m_lastShown = now;
    constexpr int Width = 24;
    // A known total overrides the given fraction, and a total of 0 counts as complete.
    if (total > 0)
        fraction = double(done) / double(total);
    else if (total == 0)
        fraction = 1;
    fraction = qBound(0.0, fraction, 1.0);
    const int filled = int(fraction * Width);
    const QString bar
        = QString(filled, QLatin1Char('#')) + QString(Width - filled, QLatin1Char('-'));
    const double seconds = now / 1000.0;
    const qint64 made = done - failed;
    // The rate counts only cards made, which is done minus failed.
    const double rate = seconds > 0 ? made / seconds : 0;
    QString left = QStringLiteral("--:--");
    // Extrapolated from the elapsed time: 25% done after 30 s gives 30×0.75/0.25 = 90 s, shown as
    // 1:30; at 1% or less it stays --:--.
    if (fraction > 0.01)
        left = clockText(qint64(seconds * (1 - fraction) / fraction));
    const QString count
        = total >= 0 ? QStringLiteral("%1/%2").arg(done).arg(total) : QString::number(done);
    QString line = text("[%1] 已完成 %2  %3 张/秒  剩余 %4", "[%1] %2 done  %3 cards/s  %4 left")
                       .arg(bar)
                       .arg(count)
                       .arg(rate, 0, 'f', 0)
                       .arg(left);
    if (failed > 0)
        line += text("  %1 行失败", "  %1 rows failed").arg(failed);
    std::fprintf(m_terminal, "\r\033[K%s", line.toUtf8().constData());
    std::fflush(m_terminal);
    m_shown = true;
}

void ProgressLine::clear()
{
    if (!m_shown)
        return;
    std::fputs("\r\033[K", m_terminal);
    std::fflush(m_terminal);
    m_shown = false;
}

} // namespace cli
