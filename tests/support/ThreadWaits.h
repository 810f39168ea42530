#pragma once

#include <cstdint>

/** Every call by which one thread can come to wait for another, counted on the thread that
    made it: mutex locks (also the timed ones, and read-write locks), condition and semaphore
    waits, sleeps, yields (the way this project's code and JUCE's spin locks wait out another
    thread), futex waits and writes that may block. Wakes are counted apart (futex wakes, and
    writes that cannot block, which wake the sleeper of a pipe): waking another thread never
    waits.
    A try-lock that skips is not counted.

    The counting file replaces the C library's entry points with ones that count and then
    call the library's own. Link it into one test executable only, one built without
    sanitizers (they replace some of these themselves), on Linux.
*/
namespace ThreadWaits
{
struct Counts
{
    std::uint64_t mutexLocks = 0;
    std::uint64_t conditionWaits = 0; ///< condition variables and semaphores
    std::uint64_t sleeps = 0;
    std::uint64_t yields = 0;
    std::uint64_t futexWaits = 0;
    std::uint64_t blockingWrites = 0;
    std::uint64_t wakes = 0; ///< not a wait: the lock-free wake of another thread

    /** The calls that can wait, wakes left out. */
    std::uint64_t waits() const noexcept { return mutexLocks + conditionWaits + sleeps + yields + futexWaits + blockingWrites; }

    Counts operator- (const Counts& before) const noexcept
    {
        return { mutexLocks - before.mutexLocks, conditionWaits - before.conditionWaits, sleeps - before.sleeps, yields - before.yields, futexWaits - before.futexWaits, blockingWrites - before.blockingWrites, wakes - before.wakes };
    }

    Counts& operator+= (const Counts& more) noexcept
    {
        mutexLocks += more.mutexLocks;
        conditionWaits += more.conditionWaits;
        sleeps += more.sleeps;
        yields += more.yields;
        futexWaits += more.futexWaits;
        blockingWrites += more.blockingWrites;
        wakes += more.wakes;
        return *this;
    }
};

/** The calls the calling thread made since it started. */
Counts ofThisThread() noexcept;
} // namespace ThreadWaits
