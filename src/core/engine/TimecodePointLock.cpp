/*
 * Finds a steady line of timecode against samples in a stream of jittery points. Each valid point
 * is placed in seconds, then either extends a run of plausible successors or, once locked, is
 * compared with the fitted line. A point near the line refits it, while points elsewhere gather in
 * a second run that can replace the first. Later position queries read the fitted line alone.
 */
#include "TimecodePointLock.h"

#include "../clock/TimecodeClock.h"

#include <algorithm>
#include <cmath>

namespace mirelka
{

TimecodePointLock::TimecodePointLock (double sampleRateToUse) noexcept
    : sampleRate (sampleRateToUse > 0.0 ? sampleRateToUse : 48000.0)
{
}

TimecodePointLock::Placed TimecodePointLock::placedOf (const TimecodePoint& point) noexcept
{
    const auto& rate = frameRateOrThirty (point.rate);
    const auto label = timecodeToLabel (point.time, rate.nominalFps);
    const auto seconds = frameStartMs (label, point.rate) * 0.001;
    // A frame played backward is entered at its end: at 25 fps, label 00:00:01:00 stands at 1.04 s
    // instead of 1.00 s.
    return { point.sample, point.backward ? seconds + 1.0 / rate.exactFps : seconds };
}

TimecodePointLock::Change TimecodePointLock::pointRead (const TimecodePoint& point) noexcept
{
    // A label its rate has not (a frame past the rate's last, a label drop frame skips) is
    // no timecode.
    if (! existsAtRate (point.time, point.rate))
        return Change::none;

    const auto placed = placedOf (point);
    const auto extend = [this, &point, &placed] (Run& run)
    {
        // A point that doesn't follow isn't thrown away: it becomes the first of a new run, at its
        // own rate and direction.
        if (! follows (run, point, placed))
            run = Run { {}, 0, point.rate, point.backward };

        run.add (placed);
    };

    if (! locked)
    {
        extend (lockedRun);

        if (lockedRun.length < (std::size_t) pointsToLock)
            return Change::none;

        lockOn (lockedRun);
        return Change::locked;
    }

    contradicted = false;

    if (isWhereExpected (point, placed))
    {
        lockedRun.add (placed);
        lockOn (lockedRun);
        // Clearing the other run here means that stray points with a good one between them never
        // add up to a relock.
        otherRun.length = 0;
        return Change::held;
    }

    extend (otherRun);

    if (otherRun.length >= (std::size_t) pointsToRelock)
    {
        lockedRun = otherRun;
        otherRun.length = 0;
        lockOn (lockedRun);
        return Change::moved;
    }

    contradicted = true;
    return Change::none;
}

bool TimecodePointLock::follows (const Run& run, const TimecodePoint& point, const Placed& placed) const noexcept
{
    if (run.length == 0 || point.rate != run.rate || point.backward != run.backward)
        return false;

    const auto& latest = run.latest();
    const auto elapsed = (placed.sample - latest.sample) / sampleRate;
    const auto moved = (placed.seconds - latest.seconds) * (point.backward ? -1.0 : 1.0);
    const auto frames = moved * frameRateOrThirty (point.rate).exactFps;

    // A repeated label moves 0 frames and fails. At 25 fps, a point one frame on (0.04 s) must
    // arrive 0.02 to 0.08 s after the latest.
    return elapsed > 0.0 && frames > 0.5 && frames < maxFramesBetween + 0.5 && moved >= 0.5 * elapsed && moved <= 2.0 * elapsed;
}

bool TimecodePointLock::isWhereExpected (const TimecodePoint& point, const Placed& placed) const noexcept
{
    return point.rate == lockedRate && point.backward == lockedBackward
           && std::abs (secondsAt (placed.sample) - placed.seconds) < 0.5 / frameRateOrThirty (point.rate).exactFps;
}

void TimecodePointLock::lockOn (const Run& run) noexcept
{
    // The least-squares line through the run's last points, about their mean.
    const auto count = std::min (run.length, fitWindow);
    auto meanSample = 0.0, meanSeconds = 0.0;

    // The length keeps growing past fitWindow while the slots wrap: at length 20, points 4 to 19
    // are read, the last four from slots 0 to 3.
    for (std::size_t i = run.length - count; i < run.length; ++i)
    {
        meanSample += run.placed[i % fitWindow].sample / (double) count;
        meanSeconds += run.placed[i % fitWindow].seconds / (double) count;
    }

    auto covariance = 0.0, variance = 0.0;

    for (std::size_t i = run.length - count; i < run.length; ++i)
    {
        const auto& placed = run.placed[i % fitWindow];
        covariance += (placed.sample - meanSample) * (placed.seconds - meanSeconds);
        variance += (placed.sample - meanSample) * (placed.sample - meanSample);
    }

    locked = true;
    contradicted = false;
    lockedRate = run.rate;
    lockedBackward = run.backward;
    fitSample = meanSample;
    fitSeconds = meanSeconds;
    // Without any spread in samples there is no slope to fit, so the line stands still at the
    // mean.
    fitPace = variance > 0.0 ? covariance / variance : 0.0;
    // The latest point, not the mean the line is anchored at, since overdue frames are counted
    // from here.
    lastHeldSample = run.latest().sample;
}

} // namespace mirelka
