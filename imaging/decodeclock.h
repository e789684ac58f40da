#pragma once

#include <QDeadlineTimer>
#include <chrono>
#include <ctime>

namespace imaging {

// How much longer than its processor time a decode may take by the wall clock: a machine busy
// with other work stretches the one, never the other, so only a decode that waits on nothing
// for this long is stopped by it.
inline constexpr int WallClockBackstop = 10;

// The time a decode is given, counted in the processor time of the thread that decodes: a
// member's picture is not refused because the machine is busy. The wall clock stops it too, at
// WallClockBackstop times as long, should it stall without computing.
class DecodeClock
{
public:
    explicit DecodeClock(std::chrono::milliseconds budget)
        : m_budget(budget)
        , m_start(threadTime())
        , m_backstop(budget * WallClockBackstop)
    { }

    bool hasExpired() const { return threadTime() - m_start > m_budget || m_backstop.hasExpired(); }

    // The processor time the calling thread has used so far.
    static std::chrono::nanoseconds threadTime()
    {
        timespec now {};
        if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
            return {};
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    }

private:
    std::chrono::nanoseconds m_budget;
    std::chrono::nanoseconds m_start;
    QDeadlineTimer m_backstop;
};

} // namespace imaging
