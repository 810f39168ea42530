#pragma once

#include <chrono>
#include <memory>

/** Lets one thread sleep until a deadline on the steady clock, and any other thread wake
    it at once.

    wake() never allocates and never waits, so the audio thread may call it: a futex wake,
    an event set or a byte written without blocking. A wake that comes while the sleeper is
    busy is not lost: its next sleep returns at once.

    Each platform sleeps its own way (src/platform/NAME/DeadlineSleeper.cpp): Linux on a
    futex, Windows on a high-resolution waitable timer, and the portable way, which macOS
    takes, on a pipe it polls.
*/
class DeadlineSleeper final
{
public:
    using Deadline = std::chrono::steady_clock::time_point;

    /** [message thread] */
    DeadlineSleeper();
    ~DeadlineSleeper();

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

    /** Asks the system to end this thread's sleeps on time, where it would otherwise let
        them run late to save processor wake-ups. [the sleeping thread]
    */
    static void keepDeadlinesOfThisThread() noexcept;

private:
    struct Platform;
    std::unique_ptr<Platform> platform;
};
