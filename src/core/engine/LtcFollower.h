#pragma once

#include "../ltc/LtcLock.h"
#include "BlockTimecode.h"

#include <cstdint>
#include <optional>

namespace mirelka
{

/** Where reading an input stands, as the reader's window shows it. */
enum class ReadingState : std::uint8_t
{
    noLtc, ///< nothing is read, or not yet enough to lock
    locked, ///< frames arrive where the lock expects them
    freewheeling, ///< frames stopped arriving: the outputs run on from the lock for a while; or, while a frame read elsewhere than the lock expects has not been told right or wrong, they hold
    jammed ///< the freewheel is over and Jam keeps the outputs running on their own time
};

/** The reader's settings that decide how long its outputs outlast the input. */
struct FollowSettings
{
    static constexpr int maxFreewheelFrames = 30;

    int freewheelFrames = 10; ///< 0 to maxFreewheelFrames, at the rate read
    bool jam = false; ///< after the freewheel, run on until the input returns
};

/** What the reader makes of its input for one audio block, in the terms a host reports its
    transport in: where the timecode read stands at the block's first sample, at which rate,
    and whether it runs.
*/
struct FollowedBlock
{
    ReadingState state = ReadingState::noLtc;
    HostBlock host; ///< playing while the timecode runs forward; its rate is the one read
    bool backward = false; ///< the input plays backward: the outputs carry each frame as it passes
    double missingFrames = 0; ///< frames the lock expected by the block's first sample that did not come
};

/** Where a lock on an input stands at a sample, as the follower takes it. */
struct LockStanding
{
    double missingFrames = 0; ///< frames the lock expected by then that did not come
    bool contradicted = false; ///< the last frame read was not where the lock expects one
    bool backward = false;
    FrameRateIndex rate = 1;
    double seconds = 0; ///< the timecode there
    double pace = 1; ///< timecode seconds a second, negative backward
};

/** What the outputs follow from where a lock stands: they run on over a dropout for the
    freewheel's frames, then stop, or with Jam keep running until the input returns; they
    hold while the lock is contradicted. None once the freewheel has run out without Jam:
    the lock is to be forgotten, so that the input must lock anew.
*/
std::optional<FollowedBlock> followLock (const LockStanding& standing, FollowSettings settings) noexcept;

/** Follows the lock on an input from its sample firstSample on, the lock having taken the
    frames completed before it: places that sample on the timecode from the last frame that
    held the lock and the frame period read, gives the pace the input plays at for the frames
    to follow, and runs the outputs on over a dropout for the freewheel's frames, then stops
    them, or with Jam keeps them running until the input returns. A freewheel that runs out
    without Jam unlocks the lock, so that the input must lock anew. What it gives holds
    until the next frame read, or until nextFrameMissedAt: every decision falls on a sample
    of the input, whatever the blocks it comes in. Allocates nothing. [audio thread]
*/
FollowedBlock followInput (LtcLock& lock, double firstSample, FollowSettings settings) noexcept;

/** The first sample after afterSample from which followInput counts one more frame missing,
    no frame being read meanwhile; none while the lock is not held.
*/
std::optional<double> nextFrameMissedAt (const LtcLock& lock, double afterSample) noexcept;

} // namespace mirelka
