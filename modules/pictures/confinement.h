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

// The calls a decoder and its threads make: reading and writing what is already open, memory
// that is never made executable, threads of this process, time, and ending. A call that names a
// process or a thread may name only this one (its own pid, or 0 for itself). Everything else
// fails with EPERM: no file, socket, pipe, event descriptor, ioctl or new process.
struct ComputingFilter
{
    // Every thread of the process, those there are already too; else the calling thread and
    // the threads it starts from here on.
    bool wholeProcess = true;
    // New files may be made for writing (no file opened for reading): for the fuzz targets,
    // which decode in a thread under the filter and keep the inputs that fail.
    bool mayMakeFiles = false;
    // Any thread's processor mask may be read: the sanitizers read each new thread's own by its
    // thread id as it starts, which no filter can tell from another process's id. For the fuzz
    // targets only.
    bool mayReadAnyAffinity = false;
};
// True when the filter is in force.
bool allowOnlyComputing(const ComputingFilter &options);

// Qt's own pool threads scale and convert large pictures. Each makes an event dispatcher as it
// starts, with descriptors of its own, which no thread under the filter could make: the
// decoding helper starts them all before, and they stay.
inline constexpr int PoolThreads = 2;
void startPoolThreads();

// Sets the limits, then allows only the system calls that computing on memory needs, for every
// thread of the process: no file, socket, pipe or process can be opened or made from here on
// (such calls fail), only threads; no memory made executable; no signal, limit or processor
// mask of another process sent, read or set. Whatever must make descriptors (an event
// dispatcher's threads) is made before. True when every part of it is in force.
bool confine(const Confinement &confinement);

} // namespace imaging
