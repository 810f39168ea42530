// A condition variable: the standard library's timed semaphore waits poll (libc++) or
// spin (MinGW's libstdc++), where a condition variable sleeps until the deadline. The
// mutex is held only to read or bump the wake count, so wake() waits at most that long.
#include "outputs/DeadlineSleeper.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

struct DeadlineSleeper::Platform
{
    std::mutex lock;
    std::condition_variable woken;
    std::uint64_t wakeCount = 0;
    std::uint64_t wakeCountSeen = 0;
};

DeadlineSleeper::DeadlineSleeper()
    : platform (std::make_unique<Platform>())
{
}

DeadlineSleeper::~DeadlineSleeper() = default;

void DeadlineSleeper::wake() noexcept
{
    {
        const std::scoped_lock bumping (platform->lock);
        ++platform->wakeCount;
    }

    platform->woken.notify_one();
}

void DeadlineSleeper::sleepUntil (Deadline deadline) noexcept
{
    std::unique_lock sleeping (platform->lock);
    const auto wokenSinceLastSleep = [this]
    { return platform->wakeCount != platform->wakeCountSeen; };

    if (deadline == Deadline::max())
        platform->woken.wait (sleeping, wokenSinceLastSleep);
    else
        platform->woken.wait_until (sleeping, deadline, wokenSinceLastSleep);

    platform->wakeCountSeen = platform->wakeCount;
}

void DeadlineSleeper::keepDeadlinesOfThisThread() noexcept {}
