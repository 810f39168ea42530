#pragma once

#include "Published.h"
#include "Timecode.h"
#include "TimecodeClock.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace mirelka
{

/** Whether a test run of the outputs is on: from which label, at which rate and since which
    clock reading. The outputs then run on the plug-in's own time, without the host's
    transport, and positionAt() is where the run stands for every one of them.

    The window starts and ends a run; the audio thread ends it when the host starts to play;
    the audio and clock threads and the window read it. Each start is a new run, with a
    number of its own, and every start or end moves the generation on, so that a decision
    taken before it can be told from one taken after.
*/
class TestRun final
{
public:
    struct Run
    {
        int startLabel = 0;
        FrameRateChoice rate;
        double startedAtMs = 0; ///< the clock reading at which the run started
        std::uint32_t number = 0; ///< tells one run from the next

        /** Seconds of timecode where the run stands at a clock reading. */
        double positionAt (double readingMs) const noexcept
        {
            return (frameStartMs (startLabel, rate.index) + (readingMs - startedAtMs)) * 0.001;
        }

        /** The label the run stands in at a clock reading, taken half a millisecond in, so
            that rounding never gives the frame before the start.
        */
        int labelAt (double readingMs) const noexcept { return positionToLabel (positionAt (readingMs + 0.5), rate.index); }

        friend bool operator== (const Run&, const Run&) = default;
    };

    /** The run that is on, if one is, and the generation of that answer. */
    struct State
    {
        std::optional<Run> run;
        std::uint32_t generation = 0;

        friend bool operator== (const State&, const State&) = default;
    };

    /** The last label a run can start from: 23:59:59:29 at 30 fps. */
    static constexpr int lastStartLabel = 24 * 3600 * 30 - 1;

    /** Starts a new run at a clock reading, in place of one that is on. A label outside
        the day starts from its nearest end; the rate is taken at its exact rate. Returns
        the run with its generation. [message thread]
    */
    State start (int startLabel, FrameRateChoice rate, double atReadingMs) noexcept
    {
        return stateOf (word.update ([&] (Word& w)
                                     {
                                         const auto exactRate = FrameRateChoice {}.withIndex (rate.exactRateIndex, rate.dropFrameFlag);
                                         w.run = { std::clamp (startLabel, 0, lastStartLabel), exactRate, atReadingMs, w.run.number + 1 };
                                         w.on = true;
                                         ++w.generation; }));
    }

    /** Ends the run that is on and returns the generation after; nothing when no run was
        on. [any thread]
    */
    std::optional<std::uint32_t> end() noexcept
    {
        auto ended = false;
        const auto after = word.update ([&ended] (Word& w)
                                        {
                                            ended = w.on;

                                            if (ended)
                                            {
                                                w.on = false;
                                                ++w.generation;
                                            } });
        return ended ? std::optional<std::uint32_t> (after.generation) : std::nullopt;
    }

    /** The run that is on now, waiting out a start or end in progress. [message thread] */
    State current() const noexcept { return stateOf (word.read()); }

    /** A count that moves with every start and end, read in one go: a reader that saw it
        before still has the current answer. [any thread]
    */
    std::uint32_t changes() const noexcept { return word.writes(); }

    /** As current(), or nothing while a start or end is in progress: a real-time thread
        keeps what it had. [audio thread, clock thread]
    */
    std::optional<State> tryCurrent() const noexcept
    {
        if (const auto w = word.tryRead())
            return stateOf (*w);

        return std::nullopt;
    }

private:
    struct Word
    {
        Run run;
        bool on = false;
        std::uint32_t generation = 0;
    };

    static State stateOf (const Word& w) noexcept
    {
        return { w.on ? std::optional<Run> (w.run) : std::nullopt, w.generation };
    }

    Published<Word> word;
};

} // namespace mirelka
