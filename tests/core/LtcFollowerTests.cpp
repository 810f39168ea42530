// The lock on the input turned into a host's view of each block: the position at its first
// sample, the rate, and how the outputs outlast a dropout.
#include "core/engine/LtcFollower.h"
#include "support/LtcFrames.h"
#include "support/TimecodeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace mirelka;

namespace
{
/** A lock fed frames one period apart from sample 0 on: locked by the last of them. */
LtcLock lockedOn (const std::vector<int>& labels, FrameRateIndex rate, double periodSamples, bool backward = false)
{
    LtcLock lock;

    for (const auto& frame : framesOf (labels, rate, periodSamples, backward))
        lock.frameRead (frame);

    return lock;
}
} // namespace

// At every rate, a block starting inside the last frame read stands in that frame, one
// starting in the next frame in the next, with the rate as a host reports it.
TEST (CoreLtcFollower, TheBlockStandsWhereTheInputIs)
{
    for (FrameRateIndex rate = 0; rate < numFrameRates; ++rate)
    {
        SCOPED_TRACE (::testing::Message() << "rate " << rate);
        const auto dropFrame = frameRates[(std::size_t) rate].dropFrame;
        const auto period = 48000.0 / frameRates[(std::size_t) rate].exactFps;
        // The last frame is 00:01:00:02 at 29.97 drop-frame: the one after a skip.
        const auto labels = labelsFrom (timecodeToLabel ({ 0, 0, 59, nominalFps (rate) - 3 }, nominalFps (rate)), 5, dropFrame);
        auto lock = lockedOn (labels, rate, period);
        ASSERT_TRUE (lock.isLocked());
        const auto lastStart = 4.0 * period;

        for (const auto& [offset, label] : { std::pair { 0.25, labels[4] }, std::pair { 0.9, labels[4] }, std::pair { 1.1, advanceLabel (labels[4], dropFrame) } })
        {
            const auto block = followInput (lock, lastStart + offset * period, {});
            EXPECT_EQ (block.state, ReadingState::locked);
            EXPECT_TRUE (block.host.playing);
            EXPECT_FALSE (block.backward);
            ASSERT_TRUE (block.host.frameRate.has_value());
            EXPECT_EQ (timecodeRateOfHost (*block.host.frameRate), rate);
            EXPECT_EQ (timecodeText (labelToTimecode (positionToLabel (block.host.seconds, rate), rate)), timecodeText (labelToTimecode (label, rate))) << offset;
        }
    }
}

// Frames stop: the outputs run on for the freewheel's frames, then stop and the lock goes;
// with Jam they run on, the position moving on with the samples.
TEST (CoreLtcFollower, FreewheelThenStopOrJam)
{
    constexpr auto period = 1920.0;
    const auto labels = labelsFrom (89998, 5); // the turn of a second tells 25 fps

    struct Case
    {
        FollowSettings settings;
        double framesAfterTheLast; ///< where it is followed, from the last frame's start
        ReadingState state;
    };

    const Case cases[] = {
        { { 10, false }, 2.05, ReadingState::locked },
        { { 10, false }, 2.2, ReadingState::freewheeling },
        { { 10, false }, 12.0, ReadingState::freewheeling },
        { { 10, false }, 12.2, ReadingState::noLtc },
        { { 0, false }, 2.2, ReadingState::noLtc },
        { { 30, false }, 32.0, ReadingState::freewheeling },
        { { 10, true }, 12.2, ReadingState::jammed },
        { { 10, true }, 5000.0, ReadingState::jammed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "freewheel " << c.settings.freewheelFrames << ", jam " << c.settings.jam << ", " << c.framesAfterTheLast << " frames on");
        auto lock = lockedOn (labels, 1, period);
        const auto at = (4.0 + c.framesAfterTheLast) * period + 1.0;
        const auto block = followInput (lock, at, c.settings);

        EXPECT_EQ (block.state, c.state);
        EXPECT_EQ (block.host.playing, c.state != ReadingState::noLtc);
        EXPECT_EQ (lock.isLocked(), c.state != ReadingState::noLtc);

        // Running on, it stands where the frames would have been.
        if (c.state != ReadingState::noLtc)
        {
            EXPECT_EQ (positionToLabel (block.host.seconds, 1), labels[4] + (int) std::floor (at / period - 4.0));
        }
    }
}

// Read backward, the outputs do not play: each frame goes out as it passes, the position
// falling from block to block.
TEST (CoreLtcFollower, BackwardTheFramesPassFallingWithoutPlaying)
{
    auto labels = labelsFrom (89998, 5);
    std::reverse (labels.begin(), labels.end());
    auto lock = lockedOn (labels, 1, 1920.0, true);

    const auto first = followInput (lock, 4.2 * 1920.0, {});
    const auto later = followInput (lock, 4.8 * 1920.0, {});
    EXPECT_TRUE (first.backward);
    EXPECT_FALSE (first.host.playing);
    EXPECT_EQ (first.state, ReadingState::locked);
    EXPECT_EQ (positionToLabel (first.host.seconds, 1), 89998);
    EXPECT_LT (later.host.seconds, first.host.seconds);
}
