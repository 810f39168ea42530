#include "core/clock/TestRun.h"
#include "core/clock/TimecodeHandOver.h"
#include "core/engine/TimelinePace.h"
#include "core/engine/TransportFollowing.h"

#include <gtest/gtest.h>

using namespace mirelka;

TEST (CoreTransportFollowing, FirstBlockRestartsUnlessNearMinusOneSecond)
{
    JumpDetector fromZero;
    EXPECT_TRUE (fromZero.isRestart (0.0, 0));

    JumpDetector nearMinusOne;
    EXPECT_FALSE (nearMinusOne.isRestart (-0.995, 0));
}

TEST (CoreTransportFollowing, JumpsOfMoreThanTenMillisecondsRestart)
{
    JumpDetector detector;
    detector.isRestart (1.0, 1);
    detector.blockPlayed (1.0, 0.5);

    EXPECT_FALSE (detector.isRestart (1.5, 1)); // exactly where the last block ended
    EXPECT_FALSE (detector.isRestart (1.509, 1)); // 9 ms
    EXPECT_TRUE (detector.isRestart (1.511, 1)); // 11 ms
    EXPECT_TRUE (detector.isRestart (1.489, 1)); // backwards
    EXPECT_TRUE (detector.isRestart (std::nan (""), 1));
}

TEST (CoreTransportFollowing, RateChangeRestartsOnce)
{
    JumpDetector detector;
    detector.isRestart (0.0, 1);
    detector.blockPlayed (0.0, 0.01);

    EXPECT_TRUE (detector.isRestart (0.01, 2));
    detector.blockPlayed (0.01, 0.01);
    EXPECT_FALSE (detector.isRestart (0.02, 2));
}

TEST (CoreTransportFollowing, StoppedBlocksKeepTheLastPlayedEnd)
{
    JumpDetector detector;
    detector.isRestart (0.0, 1);
    detector.blockPlayed (0.0, 0.5);

    EXPECT_FALSE (detector.isRestart (0.5, 1)); // stopped where playback ended
    EXPECT_TRUE (detector.isRestart (2.0, 1)); // stopped and located elsewhere: every block
    EXPECT_TRUE (detector.isRestart (2.0, 1));
}

TEST (CoreTransportFollowing, MmcLocatesOnStopAndOnEveryMove)
{
    MmcLocateTrigger trigger;
    EXPECT_TRUE (trigger.shouldLocate (false, false, 100)); // the first stopped block after creation
    EXPECT_FALSE (trigger.shouldLocate (false, false, 100));

    EXPECT_FALSE (trigger.shouldLocate (false, true, 200)); // playing
    EXPECT_FALSE (trigger.shouldLocate (false, true, 210));
    EXPECT_TRUE (trigger.shouldLocate (false, false, 215)); // stopped
    EXPECT_FALSE (trigger.shouldLocate (false, false, 215)); // still there
    EXPECT_TRUE (trigger.shouldLocate (false, false, 300)); // moved while stopped
    EXPECT_TRUE (trigger.shouldLocate (false, false, 301));
}

TEST (CoreTransportFollowing, OfflineBlocksNeitherLocateNorForget)
{
    MmcLocateTrigger trigger;
    trigger.shouldLocate (false, true, 10);

    EXPECT_FALSE (trigger.shouldLocate (true, false, 20));
    EXPECT_FALSE (trigger.shouldLocate (true, true, 30));
    EXPECT_TRUE (trigger.shouldLocate (false, false, 20)); // still counts as the first stop
}

TEST (CoreTimecodeHandOver, TheNewestWinsAndIsTakenOnce)
{
    TimecodeHandOver handOver;
    EXPECT_FALSE (handOver.take().has_value());

    handOver.post ({ 1, 2, 3, 4 }, 1);
    handOver.post ({ 23, 59, 59, 29 }, 2);
    EXPECT_EQ (handOver.take(), (TimecodeHandOver::Message { { 23, 59, 59, 29 }, 2 }));
    EXPECT_FALSE (handOver.take().has_value());

    // 00:00:00:00 at index 0 packs into nothing but the flag that it is due.
    handOver.post ({}, 0);
    EXPECT_EQ (handOver.take(), (TimecodeHandOver::Message { {}, 0 }));
    handOver.post ({ 12, 30, 45, 23 }, 5);
    EXPECT_EQ (handOver.take(), (TimecodeHandOver::Message { { 12, 30, 45, 23 }, 5 }));
}

TEST (CoreTestRun, EachStartIsANewRunAndAnEndingEndsOnlyTheRunsBeforeIt)
{
    TestRun test;
    EXPECT_FALSE (test.current().has_value());
    EXPECT_FALSE (test.isOn (*test.lastStarted()));

    const auto first = test.start (TestRun::lastStartLabel, FrameRateChoice::of (2), 100.0);
    EXPECT_EQ (test.current(), first);
    EXPECT_EQ (first.startLabel, TestRun::lastStartLabel);
    EXPECT_EQ (first.rate, FrameRateChoice::of (2));

    // A rate a stored project chose without the drop-frame flag keeps it off; a label past
    // the day starts at its last.
    const auto withoutFlag = FrameRateChoice::of (2).withIndex (2, false);
    const auto second = test.start (TestRun::lastStartLabel + 1000, withoutFlag, 200.0);
    EXPECT_EQ (test.current(), second);
    EXPECT_EQ (second.rate, withoutFlag);
    EXPECT_EQ (second.startLabel, TestRun::lastStartLabel);
    EXPECT_NE (second.number, first.number);
    EXPECT_EQ (test.lastStarted(), second);

    // The host's play ends the run its block saw: a run started since goes on.
    test.end (first);
    EXPECT_EQ (test.current(), second);
    test.end (second);
    EXPECT_FALSE (test.current().has_value());
    EXPECT_FALSE (test.isOn (second));

    // An ending never ends a run started after it, in whichever order the threads end.
    const auto third = test.start (-5, FrameRateChoice::of (4), 300.0);
    EXPECT_EQ (third, (TestRun::Run { 0, FrameRateChoice::of (4), 300.0, second.number + 1 }));
    test.end (first);
    EXPECT_TRUE (test.isOn (third));
    test.endAll();
    EXPECT_FALSE (test.isOn (third));
    test.end (second);
    EXPECT_FALSE (test.isOn (third));
}

// One answer for every reader: the run's position at a clock reading, and its label there,
// never the frame before the start.
TEST (CoreTestRun, ARunStandsWhereItsClockReadingPutsIt)
{
    TestRun test;
    const auto run = test.start (90000, FrameRateChoice::of (1), 5000.0); // 01:00:00:00 at 25 fps

    EXPECT_DOUBLE_EQ (run.positionAt (5000.0), 3600000.0);
    EXPECT_DOUBLE_EQ (run.positionAt (6040.0), 3601040.0);
    EXPECT_EQ (run.labelAt (5000.0), 90000);
    EXPECT_EQ (run.labelAt (5039.0), 90000);
    EXPECT_EQ (run.labelAt (5040.0), 90001);

    // 29.97 drop-frame from 00:00:59;28: two frames on comes 00:01:00;02.
    const auto dropFrame = test.start (1798, FrameRateChoice::of (2), 0.0);
    EXPECT_EQ (dropFrame.labelAt (2.0 * 1001.0 / 30.0), 1802);
}

// The pace of a host's timeline from its whole-sample positions alone, at any block size:
// steady speeds either way, a jump past half a frame and a nudge short of it, a position
// that holds, and a start whose pace was taken for 1.
TEST (CoreTimelinePace, TellsThePaceJumpsAndHoldsAtAnyBlockSize)
{
    constexpr double sampleRate = 48000.0;
    constexpr double frameRate = 25.0;

    for (const auto blockSize : { 1, 7, 512, 8192 })
        for (const auto speed : { 0.5, -1.0, 2.0, 0.999, 0.1, 4.0 })
        {
            SCOPED_TRACE (::testing::Message() << "blocks of " << blockSize << ", speed " << speed);
            TimelinePace pace;
            auto samples = 3600.0 * sampleRate;
            auto jumps = 0;

            for (std::int64_t done = 0; done < (std::int64_t) sampleRate; done += blockSize)
            {
                const auto reading = pace.follow ((std::round (samples) + 1.0) / sampleRate, blockSize, sampleRate, frameRate);
                jumps += reading.jumped ? 1 : 0;
                samples += speed * blockSize;

                // Once a window of samples has passed, within a sample's rounding of it.
                if (done >= 2 * std::max ((std::int64_t) blockSize, (std::int64_t) 960))
                {
                    EXPECT_NEAR (reading.pace, speed, 2.0 / 960.0) << done;
                    EXPECT_FALSE (reading.held);
                    // 0.999 moves a sample a sample over most windows of a thousand: its
                    // pace tells it apart only where the host's rounding shows.
                    if (std::abs (speed - 1.0) > 0.01)
                    {
                        EXPECT_FALSE (reading.nominal);
                    }
                }
            }

            // The start; a start taken for 1 where the timeline runs backward or fast is
            // one more, where its first block took it more than half a frame away.
            EXPECT_LE (jumps, 2);
        }

    // At speed 1, nominal from the first block on, and a nudge within half a frame is a
    // change of pace, one past it a jump.
    const struct
    {
        double nudgeSeconds;
        bool jumped;
    } nudges[] = { { 0.019, false }, { -0.019, false }, { 0.021, true }, { -0.021, true } };

    for (const auto& nudge : nudges)
    {
        SCOPED_TRACE (nudge.nudgeSeconds);
        TimelinePace pace;
        auto seconds = 10.0;

        for (int block = 0; block < 20; ++block, seconds += 512 / sampleRate)
            EXPECT_TRUE (pace.follow (seconds, 512, sampleRate, frameRate).nominal);

        const auto reading = pace.follow (seconds + nudge.nudgeSeconds, 512, sampleRate, frameRate);
        EXPECT_EQ (reading.jumped, nudge.jumped);
        EXPECT_EQ (reading.nominal, nudge.jumped);
        EXPECT_NEAR (reading.departureSeconds, nudge.jumped ? 0.0 : nudge.nudgeSeconds, 1.0e-9);
    }
}

TEST (CoreTimelinePace, APositionThatHoldsIsAPaceOfZeroUntilItMoves)
{
    for (const auto blockSize : { 1, 256, 512 })
    {
        SCOPED_TRACE (blockSize);
        TimelinePace pace;
        std::int64_t done = 0;
        TimelinePace::Reading reading;

        for (; done < 48000; done += blockSize)
        {
            reading = pace.follow (1.0 / 48000.0, blockSize, 48000.0, 25.0);

            if (done >= TimelinePace::heldAfterSamples + blockSize)
            {
                EXPECT_TRUE (reading.held) << done;
                EXPECT_EQ (reading.pace, 0.0);
            }
        }

        // Moving on from where it held, at its own pace from the first block on: the stretch
        // it held is no part of it.
        for (auto moved = blockSize; moved <= 4 * std::max (blockSize, 960); moved += blockSize)
        {
            reading = pace.follow ((moved + 1.0) / 48000.0, blockSize, 48000.0, 25.0);
            EXPECT_FALSE (reading.held);
            EXPECT_FALSE (reading.jumped);

            if (moved >= 2 * blockSize && moved >= TimelinePace::heldAfterSamples)
            {
                EXPECT_NEAR (reading.pace, 1.0, 1.0e-9) << moved;
            }
        }
    }
}
