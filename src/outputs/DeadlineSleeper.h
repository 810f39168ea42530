#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#if ! defined(__linux__)
    #include <semaphore>
#endif

/** Lets one thread sleep until a deadline on the steady clock, and any other thread wake
    it at once.

    wake() never blocks and never allocates: an atomic increment and one system call, so
    the audio thread may call it. A wake that comes while the sleeper is busy is not lost:
    its next sleep returns at once.
*/
class DeadlineSleeper final
{
public:
    using Deadline = std::chrono::steady_clock::time_point;

    /** The deadline at a reading of the steady clock in milliseconds; none at all (max)
        beyond thirty years of readings, at infinity and for NaN.
    */
    static Deadline deadlineAtReading (double readingMs) noexcept;

    /** Ends the current sleep, or the next one. [any thread] */
    void wake() noexcept;

    /** Sleeps until the deadline passes or wake() is called. [the sleeping thread] */
    void sleepUntil (Deadline deadline) noexcept;

    /** Sleeps until wake() is called. [the sleeping thread] */
    void sleepUntilWoken() noexcept { sleepUntil (Deadline::max()); }

    /** Asks the system to end this thread's sleeps on time: a thread of normal priority
        may otherwise wake up to 50 microseconds late, to save the processor wake-ups.
        [the sleeping thread]
    */
    static void keepDeadlinesOfThisThread() noexcept;

private:
#if defined(__linux__)
    // The futex word: bumped by every wake. The sleeper sleeps only while it still holds
    // the value it last saw, which the kernel checks atomically with going to sleep.
    std::atomic<std::uint32_t> wakeCount { 0 };
    std::uint32_t wakeCountSeen = 0;
#else
    std::counting_semaphore<> wakes { 0 };
#endif
};
