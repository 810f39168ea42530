#include "DeadlineSleeper.h"

#include <algorithm>

DeadlineSleeper::Deadline DeadlineSleeper::deadlineAtReading (double readingMs) noexcept
{
    // Readings count from the system's start: beyond thirty years of them no deadline at
    // all, well before the steady clock's nanoseconds would overflow.
    constexpr auto lastDeadlineMs = 1.0e12;

    if (! (readingMs < lastDeadlineMs))
        return Deadline::max();

    return Deadline (std::chrono::ceil<Deadline::duration> (std::chrono::duration<double, std::milli> (std::max (readingMs, 0.0))));
}
