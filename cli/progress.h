#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

namespace cli {

// The progress line on a terminal: a bar by how much of the list is read, the rows done, cards
// a second and the time left. Redrawn at most a few times a second, in place.
class ProgressLine
{
public:
    explicit ProgressLine(std::FILE *terminal);
    // fraction: how much of the list is read, 0 .. 1.
    void show(qint64 done, qint64 failed, double fraction, bool force = false);
    // Clears the line, so that an error or the summary is written on a clean one.
    void clear();

private:
    std::FILE *m_terminal;
    QElapsedTimer m_clock;
    qint64 m_lastShown = -1000;
    bool m_shown = false;
};

} // namespace cli
