#pragma once

#if defined(_WIN32)
    #ifndef NOMINMAX
        #define NOMINMAX
    #endif
    #include <windows.h>
#else
    #include <sys/resource.h>
    #include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

/** What the kernel counted for this process: the CPU time of all its threads or of one,
    and, on Linux (and under Wine, asked of Linux), the voluntary context switches of chosen
    threads: one each time a thread goes to sleep, so once per wake-up for a thread that
    sleeps between ticks. Preemptions, which a busy machine adds, are not counted.
*/
namespace KernelCounters
{
#if defined(_WIN32)
/** Windows counts no context switches that a program may read. */
constexpr bool countsContextSwitches = false;

inline double secondsOf (const FILETIME& kernel, const FILETIME& user)
{
    const auto ticks = [] (const FILETIME& t)
    { return (double) ((ULONGLONG) t.dwHighDateTime << 32 | t.dwLowDateTime); };
    return 1.0e-7 * (ticks (kernel) + ticks (user));
}

inline double processCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    return GetProcessTimes (GetCurrentProcess(), &created, &exited, &kernel, &user) ? secondsOf (kernel, user) : 0.0;
}

inline double threadCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    return GetThreadTimes (GetCurrentThread(), &created, &exited, &kernel, &user) ? secondsOf (kernel, user) : 0.0;
}

/** Windows tells no program how long its threads waited for a processor. */
constexpr bool countsRunQueueWait = false;

inline double threadRunQueueWaitMs() { return 0.0; }

struct ContextSwitches
{
    int threads = 0;
    long switches = 0;
};

/** Under Wine each Windows thread is a Linux thread that Linux counts, but the program
    cannot read Linux's /proc of its own (Wine's server opens files, in its own process).
    When MIRELKA_ASK_LINUX_FOR_SWITCHES is set, the Linux program that runs this one
    answers instead (tools/clocktiming/run_under_wine.py): asked "?switches NAME" on
    standard output, it writes back the number of threads of that name and the sum of
    their switches. Otherwise nothing is counted.
*/
inline ContextSwitches contextSwitchesOfThreadsNamed (const std::string& name)
{
    if (std::getenv ("MIRELKA_ASK_LINUX_FOR_SWITCHES") == nullptr)
        return {};

    std::printf ("?switches %s\n", name.c_str());
    std::fflush (stdout);

    ContextSwitches counted;
    return std::scanf ("%d %ld", &counted.threads, &counted.switches) == 2 ? counted : ContextSwitches {};
}
#else
constexpr bool countsContextSwitches = true;

/** User and system CPU time: of the whole process (RUSAGE_SELF) or of the calling thread
    (RUSAGE_THREAD).
*/
inline double cpuSeconds (int who)
{
    rusage usage {};
    getrusage (who, &usage);
    return (double) (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1.0e-6 * (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

inline double processCpuSeconds() { return cpuSeconds (RUSAGE_SELF); }

inline double threadCpuSeconds() { return cpuSeconds (RUSAGE_THREAD); }

constexpr bool countsRunQueueWait = true;

/** How long the calling thread has waited, ready to run, for a processor (the kernel's
    schedstat). Wall time less the growth of this is the time a thread ran or slept of its
    own accord, whatever else kept the processors busy.
*/
inline double threadRunQueueWaitMs()
{
    unsigned long long runningNs = 0, waitingNs = 0;
    std::ifstream ("/proc/thread-self/schedstat") >> runningNs >> waitingNs;
    return 1.0e-6 * (double) waitingNs;
}

struct ContextSwitches
{
    int threads = 0; ///< how many threads were taken
    long switches = 0; ///< voluntary, summed over them
};

/** The context switches of the threads for which take (isMainThread, name) is true. */
template <typename Take>
ContextSwitches contextSwitches (Take&& take)
{
    const auto mainThread = std::to_string (getpid());
    ContextSwitches counted;

    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
    {
        std::string name;
        std::getline (std::ifstream (task.path() / "comm"), name);

        if (! take (task.path().filename().string() == mainThread, name))
            continue;

        ++counted.threads;
        std::ifstream status (task.path() / "status");

        for (std::string line; std::getline (status, line);)
            if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                counted.switches += std::stol (line.substr (line.find (':') + 1));
    }

    return counted;
}

/** The context switches of the threads with this name. */
inline ContextSwitches contextSwitchesOfThreadsNamed (const std::string& name)
{
    return contextSwitches ([&name] (bool, const std::string& threadName)
                            { return threadName == name; });
}
#endif
} // namespace KernelCounters
