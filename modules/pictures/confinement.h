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

// Sets the limits, then allows only the system calls that computing on memory needs, for every
// thread of the process: no file, socket, pipe or process can be opened or made from here on
// (such calls fail), only threads; no memory made executable; no signal, limit or processor
// mask of another process sent, read or set. Whatever must make descriptors (an event
// dispatcher's threads) is made before. True when every part of it is in force.
bool confine(const Confinement &confinement);

} // namespace imaging
