/*
 * Turns timecode points that arrive unevenly into a position at a given sample. Arriving points
 * queue in a ring, readAhead moves a window of samples forward, and followAt hands the lock the
 * points due by its sample before reading the lock's line. These steps share one sample count, so
 * readAhead comes before followAt and nextChangeAfter.
 */
#include "TimecodePointInput.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirelka
{

TimecodePointInput::TimecodePointInput (double sampleRateToUse, int framesPerPoint) noexcept
    : sampleRate (sampleRateToUse > 0.0 ? sampleRateToUse : 48000.0)
    , pointFrames (std::max (framesPerPoint, 1))
    , lock (sampleRate)
{
}

// Replacing the whole object also drops the waiting points, the lock and the user bits, and the
// sample count starts again at 0.
void TimecodePointInput::prepare (double newSampleRate) noexcept
{
    *this = TimecodePointInput (newSampleRate, pointFrames);
}

void TimecodePointInput::arrived (const TimecodePoint& point) noexcept
{
    if (waitingCount == waiting.size())
    {
        firstWaiting = (firstWaiting + 1) % waiting.size();
        --waitingCount;
    }

    waiting[(firstWaiting + waitingCount++) % waiting.size()] = point;
}

int TimecodePointInput::readAhead (const InputAudio&, int, int count) noexcept
{
    firstSampleAhead = samplesRead;
    samplesReadAhead = std::clamp (count, 0, samplesAhead);
    samplesRead += samplesReadAhead;
    return samplesReadAhead;
}

FollowedBlock TimecodePointInput::followAt (int sampleAhead, FollowSettings settings) noexcept
{
    const auto at = firstSampleAhead + sampleAhead;

    // A point is taken from the first sample at or after its arrival.
    for (; waitingCount > 0 && std::ceil (waiting[firstWaiting].sample) <= at; --waitingCount)
    {
        lock.pointRead (waiting[firstWaiting]);
        firstWaiting = (firstWaiting + 1) % waiting.size();
    }

    if (! lock.isLocked())
        return {};

    LockStanding standing;
    standing.missingFrames = missingFramesAt (at);
    standing.contradicted = lock.isContradicted();
    standing.backward = lock.backward();
    standing.rate = lock.rate();
    standing.seconds = lock.secondsAt (at);
    standing.pace = lock.pacePerSample() * sampleRate;

    const auto block = followLock (standing, settings);

    if (! block.has_value())
        lock.unlock();

    return block.value_or (FollowedBlock {});
}

int TimecodePointInput::nextChangeAfter (int sampleAhead) const noexcept
{
    auto next = (double) samplesReadAhead;

    if (waitingCount > 0)
        next = std::min (next, std::ceil (waiting[firstWaiting].sample) - firstSampleAhead);

    // The count of frames missing steps where the line past the last point passes half a
    // frame over a whole number of them, pointFrames at the least.
    if (const auto period = frameSamples(); lock.isLocked() && std::isfinite (period))
    {
        // With pointFrames 2 and the last point 0.7 frames back, steps is 2 and the change lies
        // 2.5 frames after that point; from 2.6 frames back it lies at 3.5.
        const auto periods = (firstSampleAhead + sampleAhead - lock.lastPointSample()) / period - 0.5;
        const auto steps = std::max (std::floor (periods) + 1.0, (double) pointFrames);
        next = std::min (next, std::ceil (lock.lastPointSample() + (steps + 0.5) * period - firstSampleAhead));
    }

    // At least one sample on, so a caller stepping from change to change advances; sampleAhead
    // must be below samplesReadAhead to keep the bounds in order.
    return (int) std::clamp (next, (double) sampleAhead + 1.0, (double) samplesReadAhead);
}

double TimecodePointInput::missingFramesAt (double sample) const noexcept
{
    const auto period = frameSamples();

    if (! std::isfinite (period))
        return 0.0;

    // For pointFrames 2, 2.4 frames since the last point give 1 - 1 = 0 missing, and 2.5 give 2 -
    // 1 = 1.
    return std::max (0.0, std::floor ((sample - lock.lastPointSample()) / period - 0.5) - (pointFrames - 1));
}

double TimecodePointInput::frameSamples() const noexcept
{
    // At 48000 Hz, pace 1 and 25 fps a frame lasts 1920 samples. A pace of 0 gives infinity, which
    // both callers test for.
    const auto framesPerSample = std::abs (lock.pacePerSample()) * frameRateOrThirty (lock.rate()).exactFps;
    return framesPerSample > 0.0 ? 1.0 / framesPerSample : std::numeric_limits<double>::infinity();
}

} // namespace mirelka
