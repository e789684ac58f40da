#pragma once

// The decoders run here as they run in the decoding helper: on a thread under the helper's own
// filter (modules/pictures/confinement.h), with Qt's pool threads started before it. A decoder
// that needs a call the helper refuses fails here as it would there, and that is a finding. The
// thread is the only one confined: libFuzzer's own reads its corpus and writes its findings
// (the filter lets that thread make new files for them, never read one).

#include "confinement.h"

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace fuzzing {

class ConfinedThread
{
public:
    // Runs the work on the confined thread and waits for it.
    static void run(const std::function<void()> &work)
    {
        // Never destroyed: its thread waits on it until the process ends.
        static ConfinedThread *const thread = new ConfinedThread;
        thread->hand(work);
    }

private:
    ConfinedThread()
    {
        imaging::startPoolThreads();
        m_thread = std::thread([this] { serve(); });
        m_thread.detach();
    }

    void hand(const std::function<void()> &work)
    {
        std::unique_lock lock(m_mutex);
        m_work = &work;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_work == nullptr; });
    }

    void serve()
    {
        imaging::ComputingFilter filter;
        filter.wholeProcess = false;
        filter.mayMakeFiles = true;
        filter.mayReadAnyAffinity = true;
        if (!imaging::allowOnlyComputing(filter))
            std::abort();
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_work != nullptr; });
            (*m_work)();
            m_work = nullptr;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::function<void()> *m_work = nullptr;
    std::thread m_thread;
};

} // namespace fuzzing
