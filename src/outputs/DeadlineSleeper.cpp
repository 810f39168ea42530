#include "DeadlineSleeper.h"

#include <algorithm>

#if defined(__linux__)
    #include <linux/futex.h>
    #include <sys/prctl.h>
    #include <sys/syscall.h>
    #include <unistd.h>

    #include <ctime>
#endif

DeadlineSleeper::Deadline DeadlineSleeper::deadlineAtReading (double readingMs) noexcept
{
    // Readings count from the system's start: beyond thirty years of them no deadline at
    // all, well before the steady clock's nanoseconds would overflow.
    constexpr auto lastDeadlineMs = 1.0e12;

    if (! (readingMs < lastDeadlineMs))
        return Deadline::max();

    return Deadline (std::chrono::ceil<Deadline::duration> (std::chrono::duration<double, std::milli> (std::max (readingMs, 0.0))));
}

#if defined(__linux__)
// The futex is used directly: libstdc++'s timed semaphore waits spin and then sleep in
// growing steps, which wakes the thread several times per wait and milliseconds late.

void DeadlineSleeper::wake() noexcept
{
    wakeCount.fetch_add (1);
    syscall (SYS_futex, &wakeCount, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void DeadlineSleeper::sleepUntil (Deadline deadline) noexcept
{
    const auto seen = wakeCountSeen;

    if (wakeCount.load() == seen)
    {
        // The steady clock is CLOCK_MONOTONIC, which FUTEX_WAIT_BITSET measures its
        // absolute timeout against.
        timespec timeout {};
        const timespec* timeoutOrNone = nullptr;

        if (deadline != Deadline::max())
        {
            const auto sinceEpoch = std::chrono::ceil<std::chrono::nanoseconds> (deadline.time_since_epoch()).count();
            timeout.tv_sec = (std::time_t) (sinceEpoch / 1000000000);
            timeout.tv_nsec = (long) (sinceEpoch % 1000000000);
            timeoutOrNone = &timeout;
        }

        // Returns on a wake, on the deadline, at once when the count moved on since it was
        // read, or on a signal; each of them ends this sleep.
        syscall (SYS_futex, &wakeCount, FUTEX_WAIT_BITSET_PRIVATE, seen, timeoutOrNone, nullptr, FUTEX_BITSET_MATCH_ANY);
    }

    wakeCountSeen = wakeCount.load();
}

void DeadlineSleeper::keepDeadlinesOfThisThread() noexcept
{
    prctl (PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

#else

void DeadlineSleeper::wake() noexcept
{
    wakes.release();
}

void DeadlineSleeper::sleepUntil (Deadline deadline) noexcept
{
    if (deadline == Deadline::max())
        wakes.acquire();
    else
        (void) wakes.try_acquire_until (deadline);

    // Wakes that came while the thread was busy are answered by the tick it is about to do.
    while (wakes.try_acquire())
    {
    }
}

void DeadlineSleeper::keepDeadlinesOfThisThread() noexcept {}

#endif
