#include "confinement.h"

#include "picturedecoder.h"

#include <QFile>
#include <QList>
#include <cerrno>
#include <sched.h>
#include <seccomp.h>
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

bool limit(int resource, rlim_t value)
{
    const rlimit bound {value, value};
    return setrlimit(resource, &bound) == 0;
}

// Reading and writing what is already open, memory, threads, time and ending: what a decoder
// and its threads do. Everything else fails with EPERM.
bool allowOnlyComputing()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (!filter)
        return false;
    static const int Allowed[] = {
        SCMP_SYS(read),
        SCMP_SYS(write),
        SCMP_SYS(readv),
        SCMP_SYS(writev),
        SCMP_SYS(close),
        SCMP_SYS(lseek),
        SCMP_SYS(fstat),
        SCMP_SYS(mmap),
        SCMP_SYS(munmap),
        SCMP_SYS(mremap),
        SCMP_SYS(mprotect),
        SCMP_SYS(madvise),
        SCMP_SYS(brk),
        SCMP_SYS(futex),
        SCMP_SYS(set_robust_list),
        SCMP_SYS(rseq),
        SCMP_SYS(sched_yield),
        SCMP_SYS(sched_getaffinity),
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
        SCMP_SYS(tgkill),
        SCMP_SYS(exit),
        SCMP_SYS(exit_group),
    };
    bool ok = true;
    for (const int call : Allowed)
        ok = ok && seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) == 0;
    // Threads only: a clone that is no thread of this process would be a new process.
    ok = ok
        && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
               SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD))
            == 0;
    // clone3 passes its flags in memory, where no filter can see them; the C library falls back
    // to clone when told it is missing.
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
    // Its limits may be read (by the allocator and thread start), never raised.
    ok = ok
        && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 1, SCMP_A2(SCMP_CMP_EQ, 0))
            == 0;
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(getrlimit), 0) == 0;
    ok = ok && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return ok;
}

} // namespace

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
    return ok && limit(RLIMIT_NOFILE, 3) && allowOnlyComputing();
}

} // namespace imaging
