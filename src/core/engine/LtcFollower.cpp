#include "LtcFollower.h"

#include "../clock/TimecodeClock.h"

#include <algorithm>
#include <cmath>

namespace mirelka
{
namespace
{
/** A rate as a host reports it, which the engine takes for the project's. */
HostFrameRate hostFrameRateOf (FrameRateIndex rate) noexcept
{
    const auto& frameRate = frameRateOrThirty (rate);
    return { frameRate.nominalFps, frameRate.dropFrame, frameRate.frameStartScale != 1.0 };
}

/** A frame is read once its last cell ends, a few samples into the next frame: the frames
    after the anchor that ended more than a tenth of a frame before a sample are missing
    there, where none was read since.
*/
double periodsPastMissingLine (const LtcLock::Anchor& anchor, double sample) noexcept
{
    return (sample - anchor.startSample - 0.1 * anchor.periodSamples) / anchor.periodSamples;
}

double missingFramesAt (const LtcLock::Anchor& anchor, double sample) noexcept
{
    return std::max (0.0, std::floor (periodsPastMissingLine (anchor, sample)) - 1.0);
}
} // namespace

std::optional<FollowedBlock> followLock (const LockStanding& standing, FollowSettings settings) noexcept
{
    FollowedBlock block;
    block.missingFrames = standing.missingFrames;

    if (standing.missingFrames > settings.freewheelFrames)
    {
        if (! settings.jam)
            return std::nullopt;

        block.state = ReadingState::jammed;
    }
    else
    {
        block.state = standing.missingFrames > 0.0 ? ReadingState::freewheeling : ReadingState::locked;
    }

    // A frame read elsewhere than the lock expects: the source may have jumped, and the
    // outputs hold rather than carry on a timeline it may have left, until the next frame
    // tells. A frame read wrongly costs a frame of output; a jump sends no second frame of
    // the old place.
    const auto holding = standing.contradicted && block.state != ReadingState::jammed;

    if (holding)
        block.state = ReadingState::freewheeling;

    block.backward = standing.backward && ! holding;
    block.host.playing = ! standing.backward && ! holding;
    block.host.frameRate = hostFrameRateOf (standing.rate);
    block.host.pace = standing.pace;
    block.host.seconds = standing.seconds;
    return block;
}

FollowedBlock followInput (LtcLock& lock, double firstSample, FollowSettings settings) noexcept
{
    if (! lock.isLocked())
        return {};

    // Forward, a frame's label holds from its start on; backward, the input passes from its
    // end to its start. The frame's first sample lies half a sample after where its first
    // edge, a step between two samples, crosses zero.
    const auto& anchor = lock.anchor();
    const auto framesIn = (firstSample - (anchor.startSample + 0.5)) / anchor.periodSamples;
    const auto& rate = frameRateOrThirty (anchor.rate);
    const auto framesFromLabel = anchor.backward ? 1.0 - framesIn : framesIn;

    LockStanding standing;
    standing.missingFrames = missingFramesAt (anchor, firstSample);
    standing.contradicted = lock.isContradicted();
    standing.backward = anchor.backward;
    standing.rate = anchor.rate;
    standing.seconds = frameStartMs (anchor.label, anchor.rate) * 0.001 + framesFromLabel * rate.frameStartScale / rate.nominalFps;
    standing.pace = anchor.backward ? -lock.speed() : lock.speed();

    const auto block = followLock (standing, settings);

    if (! block.has_value())
        lock.unlock();

    return block.value_or (FollowedBlock {});
}

std::optional<double> nextFrameMissedAt (const LtcLock& lock, double afterSample) noexcept
{
    if (! lock.isLocked() || ! (lock.anchor().periodSamples > 0.0))
        return std::nullopt;

    // The count steps where the line passes a whole number of periods, two at the least
    // (the frame after the anchor ends a period after it).
    const auto& anchor = lock.anchor();
    const auto periods = std::max (std::floor (periodsPastMissingLine (anchor, afterSample)) + 1.0, 2.0);
    return anchor.startSample + (0.1 + periods) * anchor.periodSamples;
}

} // namespace mirelka
