#pragma once

#include <QtGlobal>
#include <chrono>

namespace imaging {

// What the decoding helper allows itself once it holds the file's bytes.
struct Confinement
{
    // Address space it may add to what it has mapped so far.
    qint64 extraAddressSpace = 0;
    // Processor time, all its threads together.
    std::chrono::seconds processorTime {0};
};

// Sets the limits, then allows only the system calls that computing on memory needs: no file,
// socket or process can be opened or made from here on (such calls fail), only threads. True
// when every part of it is in force.
bool confine(const Confinement &confinement);

} // namespace imaging
