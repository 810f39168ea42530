#pragma once

#include "../timecode/Timecode.h"
#include "ClockPlan.h"
#include "Published.h"
#include "TimecodeClock.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>

namespace mirelka
{

/** A test run of the outputs: from which label, at which rate and since which clock
    reading. The outputs then run on the plug-in's own time, without the host's transport,
    and positionAt() is where the run stands for every one of them.

    The window starts a run: it publishes the request, which only the message thread
    writes. A run is over once its number is at most one of two numbers that only ever
    rise: endedThrough, which the window raises to end the run and a restored state to end
    whatever ran before it, and endedByHostThrough, which the audio thread alone raises
    when the host starts to play. The audio and clock threads read them without waiting.
*/
class TestRun final
{
public:
    struct Run
    {
        int startLabel = 0;
        FrameRateChoice rate;
        double startedAtMs = 0; ///< the clock reading at which the run started
        std::uint32_t number = 0; ///< each start counts one on; 0 for no run yet

        /** Milliseconds of timecode where the run stands at a clock reading: the one answer
            of where it stands, for the clock, the LTC and the window alike.
        */
        double positionAt (double readingMs) const noexcept
        {
            return frameStartMs (startLabel, rate.index) + (readingMs - startedAtMs);
        }

        /** The label the run stands in at a clock reading, taken half a millisecond in, so
            that rounding never gives the frame before the start.
        */
        int labelAt (double readingMs) const noexcept { return positionToLabel (positionAt (readingMs + 0.5) * 0.001, rate.index); }

        /** What the clock runs for the run: locked to where positionAt() puts it at the
            reading of the start, with MTC from a full frame. Without blocks from the host
            nothing would tell the clock that MTC was switched on meanwhile, so the run
            times quarter frames whatever MTC's switch says.
        */
        ClockPlan plan() const noexcept
        {
            auto plan = ClockPlan::lockedAt (positionAt (startedAtMs), rate.index, startedAtMs, testLockBit | number);
            plan.quarterFramesWanted = true;
            return plan;
        }

        friend bool operator== (const Run&, const Run&) = default;
    };

    /** The last label a run can start from: 23:59:59:29 at 30 fps. */
    static constexpr int lastStartLabel = 24 * 3600 * 30 - 1;

    /** Lock ids of test runs carry this bit, so that no lock of a host's position is one. */
    static constexpr std::uint64_t testLockBit = std::uint64_t { 1 } << 63;

    /** Whether a plan's lock is a test run's. */
    static constexpr bool isTestLock (std::uint64_t lockId) noexcept { return (lockId & testLockBit) != 0; }

    /** Starts a new run at a clock reading, in place of one that is on. A label outside
        the day starts from its nearest end; the rate is taken at its exact rate. [message
        thread]
    */
    Run start (int startLabel, FrameRateChoice rate, double atReadingMs) noexcept
    {
        const auto exactRate = FrameRateChoice {}.withIndex (rate.exactRateIndex, rate.dropFrameFlag);
        const Run run { std::clamp (startLabel, 0, lastStartLabel), exactRate, atReadingMs, startsMade.load (std::memory_order_relaxed) + 1 };
        startsMade.store (run.number, std::memory_order_release);
        request.publish (run);
        return run;
    }

    /** Ends every run started so far. [any thread but the audio and clock threads] */
    void endAll() noexcept { endThrough (startsMade.load (std::memory_order_acquire)); }

    /** Ends this run, and any before it, but none started after it: the host's play ends
        the run the block saw. One store of a value only this thread writes: it never
        waits nor tries again. [audio thread]
    */
    void end (const Run& run) noexcept
    {
        endedByHostThrough.store (std::max (endedByHostThrough.load (std::memory_order_relaxed), run.number), std::memory_order_release);
    }

    /** How many runs were started: a reader that has the run of this number has the run
        started last. Never waits. [any thread]
    */
    std::uint32_t starts() const noexcept { return startsMade.load (std::memory_order_acquire); }

    /** The run started last, or nothing while a start is being written: a reader on a
        real-time thread keeps the run it had. Never waits. [any thread]
    */
    std::optional<Run> lastStarted() const noexcept { return request.tryRead(); }

    /** Whether a run is still on: ended neither by the window, by the host's play nor by a
        restored state. Never waits. [any thread]
    */
    bool isOn (const Run& run) const noexcept
    {
        return run.number > endedThrough.load (std::memory_order_acquire) && run.number > endedByHostThrough.load (std::memory_order_acquire);
    }

    /** The run that is on now. [message thread] */
    std::optional<Run> current() const noexcept
    {
        const auto run = request.read();
        return isOn (run) ? std::optional<Run> (run) : std::nullopt;
    }

private:
    /** Raises endedThrough to a run's number. The window and a restore only raise it, so
        neither write can undo the other in either order; the exchange is tried again only
        when the other raised it in between. [any thread but the audio and clock threads]
    */
    void endThrough (std::uint32_t number) noexcept
    {
        auto ended = endedThrough.load (std::memory_order_relaxed);

        while (ended < number && ! endedThrough.compare_exchange_weak (ended, number, std::memory_order_release, std::memory_order_relaxed))
        {
        }
    }

    Published<Run> request; ///< the run started last [written by the message thread]
    std::atomic<std::uint32_t> startsMade { 0 }; ///< [written by the message thread]
    std::atomic<std::uint32_t> endedThrough { 0 }; ///< by the window or a restore
    std::atomic<std::uint32_t> endedByHostThrough { 0 }; ///< [written by the audio thread]
};

/** The plan the clock runs: a test run's while one is on, else the one the blocks hand it. */
inline ClockPlan clockPlanToRun (const ClockPlan& followed, const std::optional<TestRun::Run>& test) noexcept
{
    return test.has_value() ? test->plan() : followed;
}

} // namespace mirelka
