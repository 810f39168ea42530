// A high-resolution waitable timer (Windows 10 1803 and later) ends a sleep within a
// fraction of a millisecond; where the system refuses one, a plain waitable timer with the
// system's timer raised to a millisecond for as long as the sleeper lives. An auto-reset
// event carries the wakes: one set while the sleeper is busy ends its next sleep at once.
#include "outputs/DeadlineSleeper.h"

#include <windows.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
    #define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

struct DeadlineSleeper::Platform
{
    Platform()
        : woken (CreateEventW (nullptr, FALSE, FALSE, nullptr))
        , timer (CreateWaitableTimerExW (nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS))
    {
        if (timer == nullptr)
        {
            timer = CreateWaitableTimerExW (nullptr, nullptr, 0, TIMER_ALL_ACCESS);
            raisedTimerResolution = timeBeginPeriod (1) == TIMERR_NOERROR;
        }
    }

    ~Platform()
    {
        if (raisedTimerResolution)
            timeEndPeriod (1);

        CloseHandle (timer);
        CloseHandle (woken);
    }

    HANDLE woken;
    HANDLE timer;
    bool raisedTimerResolution = false;
};

DeadlineSleeper::DeadlineSleeper()
    : platform (std::make_unique<Platform>())
{
}

DeadlineSleeper::~DeadlineSleeper() = default;

void DeadlineSleeper::wake() noexcept
{
    SetEvent (platform->woken);
}

void DeadlineSleeper::sleepUntil (Deadline deadline) noexcept
{
    if (deadline == Deadline::max())
    {
        WaitForSingleObject (platform->woken, INFINITE);
        return;
    }

    // The steady clock counts the performance counter, which the timer cannot take: the
    // deadline becomes a relative due time, in 100 ns units and negative as the timer wants.
    const auto remaining = std::chrono::ceil<std::chrono::duration<long long, std::ratio<1, 10000000>>> (deadline - Deadline::clock::now()).count();

    if (remaining <= 0)
    {
        WaitForSingleObject (platform->woken, 0);
        return;
    }

    LARGE_INTEGER dueTime;
    dueTime.QuadPart = -remaining;

    if (platform->timer != nullptr && SetWaitableTimer (platform->timer, &dueTime, 0, nullptr, nullptr, FALSE))
    {
        const HANDLE either[] = { platform->woken, platform->timer };
        WaitForMultipleObjects (2, either, FALSE, INFINITE);
        return;
    }

    // Without a timer the wait itself times out, to the millisecond at best, rather than
    // have the clock spin.
    WaitForSingleObject (platform->woken, (DWORD) ((remaining + 9999) / 10000));
}

void DeadlineSleeper::keepDeadlinesOfThisThread() noexcept {}
