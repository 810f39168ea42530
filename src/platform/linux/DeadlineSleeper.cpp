// The futex is used directly: libstdc++'s timed semaphore waits spin and then sleep in
// growing steps, which wakes the thread several times per wait and milliseconds late.
#include "outputs/DeadlineSleeper.h"

#include <linux/futex.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <ctime>

struct DeadlineSleeper::Platform
{
    // The futex word: bumped by every wake. The sleeper sleeps only while it still holds
    // the value it last saw, which the kernel checks atomically with going to sleep.
    std::atomic<std::uint32_t> wakeCount { 0 };
    std::uint32_t wakeCountSeen = 0;
};

DeadlineSleeper::DeadlineSleeper()
    : platform (std::make_unique<Platform>())
{
}

DeadlineSleeper::~DeadlineSleeper() = default;

void DeadlineSleeper::wake() noexcept
{
    platform->wakeCount.fetch_add (1);
    syscall (SYS_futex, &platform->wakeCount, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void DeadlineSleeper::sleepUntil (Deadline deadline) noexcept
{
    const auto seen = platform->wakeCountSeen;

    if (platform->wakeCount.load() == seen)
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
        syscall (SYS_futex, &platform->wakeCount, FUTEX_WAIT_BITSET_PRIVATE, seen, timeoutOrNone, nullptr, FUTEX_BITSET_MATCH_ANY);
    }

    platform->wakeCountSeen = platform->wakeCount.load();
}

// A thread of normal priority may otherwise wake up to 50 microseconds late.
void DeadlineSleeper::keepDeadlinesOfThisThread() noexcept
{
    prctl (PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}
