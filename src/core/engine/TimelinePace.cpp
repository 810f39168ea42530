#include "TimelinePace.h"

#include <algorithm>
#include <cmath>

namespace mirelka
{
TimelinePace::Reading TimelinePace::followAfresh (Mark now, double sampleRate, double frameRate) noexcept
{
    const auto positionSeconds = now.position;

    if (! std::isfinite (positionSeconds) || ! (sampleRate > 0.0))
    {
        last.reset();
        return { pace, true, false, 0.0, true };
    }

    // Sample rates are far below the int64 range: the cast rounds up from half a sample.
    const auto window = std::max ((std::int64_t) 1, (std::int64_t) (windowSeconds * std::min (sampleRate, 1.0e12) + 0.5));
    markedSampleRate = sampleRate;
    markSpacing = std::max ((std::int64_t) 1, window / 8);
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

        const auto halfAFrame = 0.5 / frameRate;

        if (paceKnown && ! (std::abs (positionSeconds - predicted) <= halfAFrame))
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

            keepMark (now, markSpacing);

            // A timeline at its sample rate that stands where it should needs no measuring:
            // the pace over any window is still 1.
            const auto stillNominal = paceKnown && paceNominal && std::abs (positionSeconds - predicted) * sampleRate < 1.0e-3;
            const auto measured = stillNominal ? Measure {} : paceSince (now, window, sampleRate);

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
                reading.jumped = ! (std::abs (reading.departureSeconds) <= halfAFrame);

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
