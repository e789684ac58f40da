#pragma once

#include "audiooutput.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

// Takes what the player writes, as a sound device would; counts the outputs opened on it. Outputs
// share it, so a player that lets go of its output late still writes to a live device.
struct FakeDevice
{
    std::mutex mutex;
    std::vector<std::int16_t> written;
    // Samples it holds before a writer has to wait; 0 makes every write wait a while.
    std::size_t capacity = 0;
    // How long each write takes, as a device that plays at its own pace.
    std::chrono::milliseconds writeTime {0};
    // Whether the samples are kept for the test to check.
    bool keepSamples = true;
    int opened = 0;
    int open = 0;

    std::size_t writtenSize()
    {
        std::lock_guard lock(mutex);
        return written.size();
    }
    int openNow()
    {
        std::lock_guard lock(mutex);
        return open;
    }
};

class FakeOutput final : public AudioOutput
{
public:
    explicit FakeOutput(std::shared_ptr<FakeDevice> device)
        : m_shared(std::move(device))
        , m_device(*m_shared)
    {
        std::lock_guard lock(m_device.mutex);
        ++m_device.opened;
        ++m_device.open;
    }
    ~FakeOutput() override
    {
        std::lock_guard lock(m_device.mutex);
        --m_device.open;
    }
    bool write(std::span<const std::int16_t> interleaved) override
    {
        std::this_thread::sleep_for(m_device.writeTime);
        // A full device holds the writer back for a while, as a real one does, and then takes
        // the samples all the same: nothing is lost, so the stream can be checked whole.
        for (int wait = 0; m_device.keepSamples && wait < 40; ++wait) {
            {
                std::lock_guard lock(m_device.mutex);
                if (m_device.written.size() < m_device.capacity)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::lock_guard lock(m_device.mutex);
        if (m_device.keepSamples)
            m_device.written.insert(m_device.written.end(), interleaved.begin(), interleaved.end());
        return true;
    }

private:
    std::shared_ptr<FakeDevice> m_shared;
    FakeDevice &m_device;
};
