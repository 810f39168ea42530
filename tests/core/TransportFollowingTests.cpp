#include "core/TestRun.h"
#include "core/TimecodeHandOver.h"
#include "core/TransportFollowing.h"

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

TEST (CoreTestRun, EachStartIsANewRunAndAnEndingEndsOnlyTheRunThatIsOn)
{
    TestRun test;
    EXPECT_FALSE (test.current().has_value());

    test.start (TestRun::lastStartLabel, FrameRateChoice::of (2));
    const auto first = test.current();
    ASSERT_TRUE (first.has_value());
    EXPECT_EQ (first->startLabel, TestRun::lastStartLabel);
    EXPECT_EQ (first->rate, FrameRateChoice::of (2));

    // A rate a stored project chose without the drop-frame flag keeps it off; a label past
    // the day starts at its last.
    const auto withoutFlag = FrameRateChoice::of (2).withIndex (2, false);
    test.start (TestRun::lastStartLabel + 1000, withoutFlag);
    const auto second = test.current();
    ASSERT_TRUE (second.has_value());
    EXPECT_EQ (second->rate, withoutFlag);
    EXPECT_EQ (second->startLabel, TestRun::lastStartLabel);
    EXPECT_NE (second->number, first->number);

    test.end();
    EXPECT_FALSE (test.current().has_value());
    test.end();
    test.start (0, FrameRateChoice::of (4));
    EXPECT_EQ (test.current(), (TestRun::Run { 0, FrameRateChoice::of (4), second->number + 1 }));
}
