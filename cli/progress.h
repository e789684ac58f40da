#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

namespace cli {

// The progress line on a terminal: a bar, the rows done out of the list's rows, cards a second
// and the time left. Redrawn at most a few times a second, in place.
class ProgressLine
{
public:
    explicit ProgressLine(std::FILE *terminal);
    // done: the rows finished, made or failed; total: the list's rows, or -1 while they are not
    // known (a list read from the standard input, before its end); fraction: how much of the
    // list is read, 0 .. 1, what the bar shows while the total is not known.
    void show(qint64 done, qint64 failed, qint64 total, double fraction, bool force = false);
    // Clears the line, so that an error or the summary is written on a clean one.
    void clear();

private:
    std::FILE *m_terminal;
    QElapsedTimer m_clock;
    qint64 m_lastShown = -1000;
    bool m_shown = false;
};

} // namespace cli
