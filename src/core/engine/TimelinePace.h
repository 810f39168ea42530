#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace mirelka
{

/** How a host's timeline moves, told from the positions it reports at each block's first
    sample and the samples between them alone, so that an offline render and real time
    decide alike: its pace (timeline seconds per second of samples: 0.5 at half speed,
    negative in reverse, 0 while a playing host holds its position), and where it jumps.

    A host reports its position in whole samples, so one block of a few samples tells a pace
    only roughly: the pace is measured over at least windowSeconds of samples, from marks
    kept a fraction of that apart.
*/
class TimelinePace final
{
public:
    /** The pace is measured over at least this much of the blocks' samples. */
    static constexpr double windowSeconds = 0.02;

    /** A position that stays put for this many samples holds: its pace is 0. */
    static constexpr std::int64_t heldAfterSamples = 64;

    /** A pace beyond this is no pace a host plays at: a jump. */
    static constexpr double fastestPace = 64.0;

    struct Reading
    {
        double pace = 1.0;
        /** The timeline starts here or departs from where its pace put it by more than half
            a frame: a play, a locate, a loop's turn.
        */
        bool jumped = false;
        bool held = false; ///< the position stands still while the host plays
        /** How far (seconds) the position lies from where the pace of the block before put
            it: what a change of pace moved it by. 0 at a jump.
        */
        double departureSeconds = 0;
        /** The position moved exactly a sample a sample over what the pace was measured
            on (within a thousandth of a sample: the host counts whole samples), or the pace
            was taken for 1 at a start: the timeline runs at its sample rate.
        */
        bool nominal = true;

        friend bool operator== (const Reading&, const Reading&) = default;
    };

    /** Takes a playing block: the timeline's position (seconds) at its first sample, its
        samples and the sample rate, and the frames a second of the rate. [audio thread]
    */
    Reading follow (double positionSeconds, int numSamples, double sampleRate, double frameRate) noexcept
    {
        const Mark now { positionSeconds, samplesCounted };
        samplesCounted += numSamples > 0 ? numSamples : 0;

        // Most blocks: a timeline at its sample rate, a block on from where it stood. Nothing
        // to measure, and only a mark to keep.
        if (paceKnown && paceNominal && sampleRate == markedSampleRate && last.has_value())
        {
            const auto advanced = now.sample - last->sample;
            const auto offSamples = (positionSeconds - last->position) * sampleRate - (double) advanced;

            if (advanced > 0 && offSamples < 1.0e-3 && offSamples > -1.0e-3)
            {
                unmovedSince = now.sample;

                if (now.sample - marks[newestMark].sample >= markSpacing)
                    keepMark (now, markSpacing);

                last = now;
                return {};
            }
        }

        return followAfresh (now, sampleRate, frameRate);
    }

    /** The transport stopped: the next block played starts the timeline afresh, at the
        pace of 1. [audio thread]
    */
    void stop() noexcept
    {
        last.reset();
        startsAtNominalPace = true;
    }

    /** The outputs start again (a change of rate): the next block starts the timeline
        afresh, at the pace it had. [audio thread]
    */
    void restart() noexcept
    {
        last.reset();
        startsAtNominalPace = false;
    }

private:
    struct Mark
    {
        double position = 0;
        std::int64_t sample = 0;
    };

    /** follow() for every block but those at the sample rate, on from where the last stood. */
    Reading followAfresh (Mark now, double sampleRate, double frameRate) noexcept;
    /** Starts measuring afresh from a mark: the pace is kept until the next block tells one. */
    void restartFrom (Mark mark) noexcept;
    void keepMark (Mark mark, std::int64_t spacing) noexcept;
    struct Measure
    {
        double pace = 1.0;
        bool nominal = true;
    };

    /** The pace from the newest mark at least window samples back, else the oldest. */
    Measure paceSince (Mark now, std::int64_t window, double sampleRate) const noexcept;

    std::optional<Mark> last;
    bool paceKnown = false;
    double pace = 1.0;
    bool paceNominal = true;
    bool startsAtNominalPace = true;
    std::int64_t samplesCounted = 0;
    double markedSampleRate = 0; ///< the sample rate markSpacing was worked out for
    std::int64_t markSpacing = 1; ///< samples between two marks kept
    std::int64_t unmovedSince = 0;

    std::array<Mark, 16> marks {};
    std::size_t marksKept = 0;
    std::size_t newestMark = 0;
};

} // namespace mirelka
