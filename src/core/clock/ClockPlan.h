#pragma once

#include "../timecode/Timecode.h"

#include <cstdint>

namespace mirelka
{

/** What the timecode clock is to do, decided whole for an audio block (or for a test run)
    and handed to the clock as one value.
*/
struct ClockPlan
{
    bool running = false;
    FrameRateIndex rateIndex = 0;

    /** The lock: timecode lockPositionMs at clock reading lockReadingMs. Each new lock has a
        new lockId; the clock takes up a lock only when its id changes, and then starts MTC
        from a full frame.
    */
    double lockPositionMs = 0;
    double lockReadingMs = 0;
    std::uint64_t lockId = 0;

    /** Timecode milliseconds a clock millisecond: 1 for a host's transport, a source's own
        pace for an input that drifts. A plan that changes the lock's position, reading and
        speed under the same lockId steers the clock onto them without a new lock.
    */
    double speed = 1.0;

    bool still = false; ///< every frame carries stillLabel, without MTC
    int stillLabel = 0;
    bool quarterFramesWanted = true;
    bool mtcByFullFrames = false; ///< MTC is a full frame now and then: the pace is beyond what quarter frames follow

    friend bool operator== (const ClockPlan&, const ClockPlan&) = default;

    /** A running clock with a lock of its own: timecode positionMs at clock reading readingMs. */
    static ClockPlan lockedAt (double positionMs, FrameRateIndex rateIndex, double readingMs, std::uint64_t lockId) noexcept
    {
        ClockPlan plan;
        plan.running = true;
        plan.rateIndex = rateIndex;
        plan.lockPositionMs = positionMs;
        plan.lockReadingMs = readingMs;
        plan.lockId = lockId;
        return plan;
    }

    /** This plan, stopped. */
    ClockPlan stopped() const noexcept
    {
        auto plan = *this;
        plan.running = false;
        return plan;
    }

    /** True when this plan differs from the other only in where it steers the clock. */
    bool onlySteersOtherwiseThan (const ClockPlan& other) const noexcept
    {
        auto steered = other;
        steered.lockPositionMs = lockPositionMs;
        steered.lockReadingMs = lockReadingMs;
        steered.speed = speed;
        return steered == *this;
    }
};

} // namespace mirelka
