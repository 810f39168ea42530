#pragma once

#include "../timecode/Timecode.h"

#include <cmath>
#include <limits>

namespace mirelka
{

/** Tells the audio callback when the position stops following on from the last played
    block, so that the clock and the LTC stream restart there: for a standing transport and
    a source at its own pace (a playing host's timeline has a TimelinePace), and for a
    change of rate.
*/
class JumpDetector final
{
public:
    /** Further than this from where the last played block ended counts as a jump. */
    static constexpr double toleranceSeconds = 0.01;

    /** True when the position (seconds) jumped or the rate index changed since the last
        block. [audio thread]
    */
    bool isRestart (double position, FrameRateIndex rateIndex) noexcept
    {
        return rateChanged (rateIndex) || hasJumped (position);
    }

    /** True when the position (seconds) lies off where the last played block ended. */
    bool hasJumped (double position) const noexcept { return ! (std::abs (expectedPosition - position) <= toleranceSeconds); }

    /** True when the rate index changed since the last block. [audio thread] */
    bool rateChanged (FrameRateIndex rateIndex) noexcept
    {
        const auto changed = rateIndex != lastRateIndex;
        lastRateIndex = rateIndex;
        return changed;
    }

    /** Remembers where a played block ends. Stopped blocks leave the last played end in
        place. [audio thread]
    */
    void blockPlayed (double position, double blockSeconds) noexcept { expectedPosition = position + blockSeconds; }

private:
    double expectedPosition = -1.0;
    FrameRateIndex lastRateIndex = 0;
};

/** Decides when the stopped transport sends an MMC Locate: at the first stopped block
    after playing, and at every stopped block whose frame differs from the last one.
*/
class MmcLocateTrigger final
{
public:
    /** True when this block should send a Locate to its frame. Offline blocks change
        nothing. [audio thread]
    */
    bool shouldLocate (bool offline, bool playing, int frame) noexcept
    {
        if (offline)
            return false;

        if (playing)
        {
            wasPlaying = true;
            return false;
        }

        if (frame == lastMmcFrame && ! wasPlaying)
            return false;

        lastMmcFrame = frame;
        wasPlaying = false;
        return true;
    }

private:
    /** No frame yet: the first stopped block after creation counts as a move. */
    int lastMmcFrame = std::numeric_limits<int>::min();
    bool wasPlaying = false;
};

} // namespace mirelka
