#include "TimelinePace.h"

#include <algorithm>
#include <cmath>

namespace mirelka
{
TimelinePace::Reading TimelinePace::follow (double positionSeconds, int numSamples, double sampleRate, double frameSeconds) noexcept
{
    const Mark now { positionSeconds, samplesCounted };
    samplesCounted += std::max (numSamples, 0);

    if (! std::isfinite (positionSeconds) || ! (sampleRate > 0.0))
    {
        last.reset();
        return { pace, true, false, 0.0, true };
    }

    const auto window = std::max ((std::int64_t) 1, (std::int64_t) std::llround (windowSeconds * sampleRate));
    Reading reading;

    // A play starts at the pace almost every play has; the next block tells the real one.
    if (! last.has_value())
    {
        if (startsAtNominalPace)
        {
            pace = 1.0;
            paceNominal = true;
        }

        restartFrom (now);
        reading.jumped = true;
    }
    else
    {
        const auto moved = positionSeconds != last->position;
        const auto wasHeld = last->sample - unmovedSince >= heldAfterSamples;
        const auto predicted = last->position + pace * (double) (now.sample - last->sample) / sampleRate;

        if (paceKnown && ! (std::abs (positionSeconds - predicted) <= 0.5 * frameSeconds))
        {
            restartFrom (now);
            reading.jumped = true;
        }
        else
        {
            // A timeline that moves again after holding is measured from its last held place
            // on, not over the stretch it stood still.
            if (moved && wasHeld)
                restartFrom (*last);

            if (moved)
                unmovedSince = now.sample;

            keepMark (now, std::max ((std::int64_t) 1, window / 8));
            const auto measured = paceSince (now, window, sampleRate);

            if (! (std::abs (measured.pace) <= fastestPace))
            {
                restartFrom (now);
                reading.jumped = true;
            }
            else
            {
                // The pace a start took for granted may be far off (a play in reverse): the
                // outputs then start again here, at the pace now known.
                reading.departureSeconds = positionSeconds - predicted;
                reading.jumped = ! (std::abs (reading.departureSeconds) <= 0.5 * frameSeconds);

                if (reading.jumped)
                    reading.departureSeconds = 0;

                pace = measured.pace;
                paceNominal = measured.nominal;
                paceKnown = true;
            }
        }
    }

    last = now;
    reading.held = now.sample - unmovedSince >= heldAfterSamples;
    reading.pace = reading.held ? 0.0 : pace;
    reading.nominal = paceNominal && ! reading.held;
    return reading;
}

void TimelinePace::restartFrom (Mark mark) noexcept
{
    paceKnown = false;
    unmovedSince = mark.sample;
    marksKept = 0;
    keepMark (mark, 1);
}

void TimelinePace::keepMark (Mark mark, std::int64_t spacing) noexcept
{
    if (marksKept > 0 && mark.sample - marks[newestMark].sample < spacing)
        return;

    newestMark = marksKept == 0 ? 0 : (newestMark + 1) % marks.size();
    marks[newestMark] = mark;
    marksKept = std::min (marksKept + 1, marks.size());
}

TimelinePace::Measure TimelinePace::paceSince (Mark now, std::int64_t window, double sampleRate) const noexcept
{
    std::optional<Mark> from;

    for (std::size_t back = 0; back < marksKept; ++back)
    {
        const auto& mark = marks[(newestMark + marks.size() - back) % marks.size()];

        if (mark.sample >= now.sample)
            continue;

        from = mark;

        if (now.sample - mark.sample >= window)
            break;
    }

    if (! from.has_value())
        return { pace, paceNominal };

    const auto samples = (double) (now.sample - from->sample);
    const auto movedSamples = (now.position - from->position) * sampleRate;
    return { movedSamples / samples, std::abs (movedSamples - samples) < 1.0e-3 };
}

} // namespace mirelka
