#include "confinement.h"

#include "picturedecoder.h"

#include <QFile>
#include <QList>
#include <QSemaphore>
#include <QThreadPool>
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace imaging {

namespace {

// The address space mapped now, in bytes.
qint64 mappedBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readLine().split(' ');
    bool ok = false;
    const qint64 pages = fields.value(0).toLongLong(&ok);
    return ok ? pages * sysconf(_SC_PAGESIZE) : -1;
}

// The flags with which the C library starts a thread.
constexpr scmp_datum_t ThreadCloneFlags = CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SYSVSEM
    | CLONE_SIGHAND | CLONE_THREAD | CLONE_SETTLS | CLONE_PARENT_SETTID | CLONE_CHILD_CLEARTID;

bool limit(int resource, rlim_t value)
{
    const rlimit bound {value, value};
    return setrlimit(resource, &bound) == 0;
}

// Adds one rule; false when libseccomp refused it.
template <typename... Conditions>
bool allow(scmp_filter_ctx filter, int call, Conditions... conditions)
{
    return seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, sizeof...(Conditions), conditions...)
        == 0;
}

} // namespace

bool allowOnlyComputing(const ComputingFilter &options)
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (!filter)
        return false;
    const scmp_datum_t self = scmp_datum_t(::getpid());
    static const int Plain[] = {
        SCMP_SYS(read),
        SCMP_SYS(write),
        SCMP_SYS(readv),
        SCMP_SYS(writev),
        SCMP_SYS(close),
        SCMP_SYS(lseek),
        SCMP_SYS(fstat),
        SCMP_SYS(munmap),
        SCMP_SYS(mremap),
        SCMP_SYS(madvise),
        SCMP_SYS(brk),
        SCMP_SYS(futex),
        SCMP_SYS(set_robust_list),
        SCMP_SYS(rseq),
        SCMP_SYS(sched_yield),
        SCMP_SYS(getpid),
        SCMP_SYS(gettid),
        SCMP_SYS(getrandom),
        SCMP_SYS(clock_gettime),
        SCMP_SYS(clock_getres),
        SCMP_SYS(clock_nanosleep),
        SCMP_SYS(nanosleep),
        SCMP_SYS(gettimeofday),
        SCMP_SYS(sysinfo),
        SCMP_SYS(rt_sigaction),
        SCMP_SYS(rt_sigprocmask),
        SCMP_SYS(rt_sigreturn),
        SCMP_SYS(sigaltstack),
        SCMP_SYS(getrlimit),
        SCMP_SYS(exit),
        SCMP_SYS(exit_group),
    };
    bool ok = true;
    for (const int call : Plain)
        ok = ok && allow(filter, call);
    // Memory may be mapped and protected, never executable: no code is made after the start.
    for (const int call : {SCMP_SYS(mmap), SCMP_SYS(mprotect)})
        ok = ok && allow(filter, call, SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    // Threads only, made as the C library makes them: the same memory, descriptors and
    // signal handlers, in this process. Any other clone would be a new process.
    ok = ok && allow(filter, SCMP_SYS(clone), SCMP_A0(SCMP_CMP_EQ, ThreadCloneFlags));
    // clone3 passes its flags in memory, where no filter can see them; the C library falls back
    // to clone when told it is missing.
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
    // Signals only to this process's own threads (abort and the threads' own ends use them).
    ok = ok && allow(filter, SCMP_SYS(tgkill), SCMP_A0(SCMP_CMP_EQ, self));
    // Its own limits and processors may be read (by the allocator and thread starts), never
    // raised, and no other process's.
    for (const scmp_datum_t pid : {scmp_datum_t(0), self}) {
        ok = ok
            && allow(
                filter, SCMP_SYS(prlimit64), SCMP_A0(SCMP_CMP_EQ, pid), SCMP_A2(SCMP_CMP_EQ, 0));
        if (!options.mayReadAnyAffinity)
            ok = ok && allow(filter, SCMP_SYS(sched_getaffinity), SCMP_A0(SCMP_CMP_EQ, pid));
    }
    if (options.mayReadAnyAffinity)
        ok = ok && allow(filter, SCMP_SYS(sched_getaffinity));
    // A new file may be made for writing, never one opened for reading.
    if (options.mayMakeFiles)
        ok = ok
            && allow(filter, SCMP_SYS(openat),
                SCMP_A2(SCMP_CMP_MASKED_EQ, O_ACCMODE | O_CREAT, O_WRONLY | O_CREAT));
    // Every thread there is now is held by the same filter, not only the one that loads it.
    if (options.wholeProcess)
        ok = ok && seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) == 0;
    ok = ok && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return ok;
}

void startPoolThreads()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    pool->setMaxThreadCount(PoolThreads);
    // Each task holds its thread until all have started, so that each has a thread of its own.
    // The semaphores outlive the tasks: they are never destroyed before the process ends.
    static QSemaphore started, release;
    for (int i = 0; i < PoolThreads; ++i)
        pool->start([] {
            started.release();
            release.acquire();
        });
    started.acquire(PoolThreads);
    release.release(PoolThreads);
}

bool confine(const Confinement &confinement)
{
    bool ok = true;
    if (confinement.extraAddressSpace > 0) {
        const qint64 mapped = mappedBytes();
        ok = mapped > 0 && limit(RLIMIT_AS, rlim_t(mapped + confinement.extraAddressSpace));
    }
    if (confinement.processorTime.count() > 0) {
        // SIGXCPU at the soft limit, SIGKILL a second later.
        const rlimit bound {rlim_t(confinement.processorTime.count()),
            rlim_t(confinement.processorTime.count() + 1)};
        ok = ok && setrlimit(RLIMIT_CPU, &bound) == 0;
    }
    // No file larger than nothing, no core dumps.
    ok = ok && limit(RLIMIT_FSIZE, 0) && limit(RLIMIT_CORE, 0);
    // The sanitizers open the process's own maps for their checks: without new descriptors, or
    // under the filter, those checks fail and report faults that are not there. Their builds
    // keep the other limits only.
    if (SanitizerSlowdown > 1)
        return ok;
    // No new descriptors, and only computing.
    return ok && limit(RLIMIT_NOFILE, 3) && allowOnlyComputing({});
}

} // namespace imaging
