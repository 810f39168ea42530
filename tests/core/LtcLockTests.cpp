// The lock on frames read: it takes a few frames in a row, tells the rate, holds through a
// frame read wrongly, follows a jump at its second frame, and reads backward as forward.
#include "core/ltc/LtcLock.h"
#include "support/LtcFrames.h"
#include "support/LtcReading.h"
#include "support/LtcTransport.h"
#include "support/TimecodeText.h"

#include <gtest/gtest.h>

using namespace mirelka;

namespace
{
using Change = LtcLock::Change;

std::vector<Change> changesOf (LtcLock& lock, const std::vector<LtcFrameRead>& frames)
{
    std::vector<Change> changes;

    for (const auto& frame : frames)
        changes.push_back (lock.frameRead (frame));

    return changes;
}
} // namespace

// Read from rendered LTC at each rate and two sample rates: the third frame locks, with the
// rate, 24 told from 23.976 and 30 from 29.97 by the frame period, and the label of the frame.
TEST (CoreLtcLock, LocksOnTheThirdFrameWithTheRate)
{
    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        for (FrameRateIndex rate = 0; rate < numFrameRates; ++rate)
        {
            SCOPED_TRACE (::testing::Message() << "rate " << rate << " at " << sampleRate << " Hz");
            const auto nominal = frameRates[(std::size_t) rate].nominalFps;
            // Just before a second turns over, where the families' numberings part.
            Transport transport { sampleRate, rate, 3600.0 * nominal - 2.0 };
            const auto frames = readLtcFrames (transport.render ((std::size_t) sampleRate / 4), sampleRate);
            ASSERT_GE (frames.size(), 5u);

            LtcLock lock (sampleRate);
            const auto changes = changesOf (lock, frames);
            EXPECT_EQ (changes[0], Change::none);
            EXPECT_EQ (changes[1], Change::none);
            EXPECT_EQ (changes[2], Change::locked);

            for (std::size_t i = 3; i < changes.size(); ++i)
                EXPECT_EQ (changes[i], Change::held) << "frame " << i;

            EXPECT_EQ (lock.anchor().rate, rate);
            EXPECT_EQ (timecodeText (labelToTimecode (lock.anchor().label, rate)), timecodeText (frames.back().time));
            EXPECT_NEAR (lock.anchor().periodSamples, sampleRate / frameRates[(std::size_t) rate].exactFps, 0.5);
        }
    }
}

// A frame whose label is wrong (read from a damaged frame whose cells stayed whole) is never
// taken: the lock holds on the frames around it.
TEST (CoreLtcLock, AWrongFrameIsNeverTaken)
{
    // From 00:59:59:23 on: the turn of the second tells 25 fps at the third frame.
    auto labels = labelsFrom (89998, 12);
    labels[6] = 90123;
    LtcLock lock;
    const auto changes = changesOf (lock, framesOf (labels, 1, 1920.0));

    EXPECT_EQ (changes[6], Change::none);
    EXPECT_EQ (changes[7], Change::held);
    EXPECT_EQ (changes[11], Change::held);
    EXPECT_EQ (lock.anchor().label, labels[11]);
}

// A locate at the source: the lock moves on the second frame at the new place, at once.
TEST (CoreLtcLock, AJumpMovesTheLockOnItsSecondFrame)
{
    auto labels = labelsFrom (89998, 8);
    const auto after = labelsFrom (180000, 4);
    labels.insert (labels.end(), after.begin(), after.end());
    LtcLock lock;
    const auto changes = changesOf (lock, framesOf (labels, 1, 1920.0));

    EXPECT_EQ (changes[7], Change::held);
    EXPECT_EQ (changes[8], Change::none);
    EXPECT_EQ (changes[9], Change::moved);
    EXPECT_EQ (changes[10], Change::held);
    EXPECT_EQ (lock.anchor().label, after.back());
}

// Labels that step across a minute at 29.97 drop-frame and across midnight, forward and
// backward: the lock holds throughout, read backward with the labels falling.
TEST (CoreLtcLock, HoldsAcrossMinutesAndMidnightBothWays)
{
    struct Case
    {
        FrameRateIndex rate;
        int firstLabel;
    };

    const Case cases[] = {
        { 2, timecodeToLabel ({ 0, 0, 59, 25 }, 30) },
        { 2, timecodeToLabel ({ 0, 9, 59, 25 }, 30) },
        { 1, timecodeToLabel ({ 23, 59, 59, 19 }, 25) },
        { 0, timecodeToLabel ({ 23, 59, 59, 18 }, 24) },
    };

    for (const auto& c : cases)
    {
        for (const auto backward : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << "rate " << c.rate << ", from " << timecodeText (labelToTimecode (c.firstLabel, c.rate)) << ", backward " << backward);
            const auto dropFrame = frameRates[(std::size_t) c.rate].dropFrame;
            auto labels = labelsFrom (c.firstLabel, 12, dropFrame);

            for (auto& label : labels)
                label %= 24 * 3600 * nominalFps (c.rate);

            if (backward)
                std::reverse (labels.begin(), labels.end());

            LtcLock lock;
            const auto changes = changesOf (lock, framesOf (labels, c.rate, 48000.0 / frameRates[(std::size_t) c.rate].exactFps, backward));

            // Locked once the numbers tell the family (at the turn of a second, both ways),
            // and held from there.
            const auto locked = std::find (changes.begin(), changes.end(), Change::locked);
            ASSERT_NE (locked, changes.end());

            for (auto i = locked + 1; i < changes.end(); ++i)
                EXPECT_EQ (*i, Change::held) << timecodeText (labelToTimecode (labels[(std::size_t) (i - changes.begin())], c.rate));

            EXPECT_EQ (lock.anchor().backward, backward);
            EXPECT_EQ (lock.anchor().rate, c.rate);
        }
    }
}

// The source changes its rate at its nominal speed, in place or with a jump: the lock moves
// to the new rate with its first frame, with the label that frame carries, and holds there.
TEST (CoreLtcLock, ARateChangeMovesTheLockAtItsFirstFrame)
{
    struct Case
    {
        FrameRateIndex before;
        int firstLabel; ///< at the rate before
        FrameRateIndex after;
        Timecode firstAfter; ///< the first label at the rate after
    };

    const Case cases[] = {
        { 1, 89998, 3, { 1, 0, 0, 27 } }, // 25 to 30, the labels jumping on
        { 1, 89998, 0, { 1, 0, 0, 3 } }, // 25 to 24, a number both have
        { 0, 86397, 1, { 1, 0, 0, 3 } }, // 24 to 25
        { 3, 107997, 2, { 1, 0, 0, 6 } }, // 30 to 29.97 drop-frame: its bit alone
        { 2, 107892, 3, { 1, 0, 0, 6 } }, // and back
        { 1, 89998, 5, { 1, 0, 0, 6 } }, // 25 to 29.97
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "rate " << c.before << " to " << c.after);
        const auto periodOf = [] (FrameRateIndex rate)
        { return 48000.0 / frameRates[(std::size_t) rate].exactFps; };

        LtcLock lock;
        auto frames = framesOf (labelsFrom (c.firstLabel, 6, frameRates[(std::size_t) c.before].dropFrame), c.before, periodOf (c.before));
        const auto firstAfter = timecodeToLabel (c.firstAfter, nominalFps (c.after));
        auto after = framesOf (labelsFrom (firstAfter, 3, frameRates[(std::size_t) c.after].dropFrame), c.after, periodOf (c.after));

        for (auto& frame : after)
            frame.startSample += frames.back().startSample + periodOf (c.before);

        frames.insert (frames.end(), after.begin(), after.end());
        const auto changes = changesOf (lock, frames);

        ASSERT_EQ (changes[5], Change::held);
        EXPECT_EQ (changes[6], Change::moved);
        EXPECT_EQ (changes[7], Change::held);
        EXPECT_EQ (changes[8], Change::held);
        EXPECT_EQ (lock.anchor().rate, c.after);
        EXPECT_EQ (timecodeText (labelToTimecode (lock.anchor().label, c.after)), timecodeText (after.back().time));
        EXPECT_NEAR (lock.speed(), 1.0, 1.0e-3);
    }

    // Off its nominal speed (at 1.1), a leap of pace onto another family's rate moves no lock:
    // the numbers have to tell it.
    LtcLock offSpeed;
    auto frames = framesOf (labelsFrom (90000, 6), 1, 1920.0 / 1.1);
    auto thirty = framesOf (labelsFrom (108006, 3), 3, 1600.0);

    for (auto& frame : thirty)
        frame.startSample += frames.back().startSample + 1920.0 / 1.1;

    frames.insert (frames.end(), thirty.begin(), thirty.end());
    changesOf (offSpeed, frames);
    EXPECT_EQ (offSpeed.anchor().rate, 1);
}

// The family comes from the frame period where it lies within 1 % of a family's nominal
// rate, so that a source at its nominal speed locks on its third frame; elsewhere from the
// frame numbers, whatever the speed: played from 0.8 to 1.2 times, the lock waits for the
// number or the turn of a second that tells it. A pace that lies on another family's rate
// (25 fps at 1.2 has 30 fps's period, 30 fps at 0.8 24 fps's) locks at that family until the
// numbers tell otherwise, at the latest at the turn of a second, with the input's labels all
// along. 24 is told from 23.976, and 30 from 29.97, by the period only at their nominal speed.
TEST (CoreLtcLock, TheRateComesFromThePeriodAtNominalSpeedElseFromTheNumbers)
{
    for (const FrameRateIndex rate : { 0, 1, 2, 3, 4, 5 })
    {
        for (const auto speed : { 0.8, 0.9, 0.97, 1.0, 1.03, 1.1, 1.2 })
        {
            SCOPED_TRACE (::testing::Message() << "rate " << rate << ", speed " << speed);
            const auto fps = nominalFps (rate);
            const auto dropFrame = frameRates[(std::size_t) rate].dropFrame;
            const auto firstFrame = fps - 12;
            const auto labels = labelsFrom (timecodeToLabel ({ 1, 0, 59, firstFrame }, fps), 16, dropFrame);
            const auto frames = framesOf (labels, rate, 48000.0 / (frameRates[(std::size_t) rate].exactFps * speed));
            const auto framesPerSecond = frameRates[(std::size_t) rate].exactFps * speed;
            const auto onAnotherFamily = ! dropFrame && ((fps == 25 && speed == 1.2) || (fps == 30 && speed == 0.8));
            LtcLock lock;

            for (std::size_t i = 0; i < frames.size(); ++i)
            {
                lock.frameRead (frames[i]);
                const auto nominal = std::abs (speed - 1.0) < 0.01;

                // At the nominal speed, and on another family's rate, the third frame locks;
                // elsewhere the numbers do: at 30 its frame 25 (the eighth), at 24 and 25 the
                // turn of the second (the thirteenth frame).
                const auto told = fps == 30 ? i >= 7 : i >= 12;
                EXPECT_EQ (lock.isLocked(), i >= 2 && (nominal || onAnotherFamily || told || dropFrame)) << "frame " << i;

                // A number the family taken lacks, before the numbers tell which other one it
                // is, is held as a frame read elsewhere than expected.
                if (! lock.isLocked() || (onAnotherFamily && lock.isContradicted()))
                    continue;

                ASSERT_EQ (timecodeText (labelToTimecode (lock.anchor().label, lock.anchor().rate)), timecodeText (frames[i].time));
                ASSERT_EQ (nominalFps (lock.anchor().rate) == fps, ! onAnotherFamily || told) << "frame " << i;

                if (nominal)
                {
                    ASSERT_EQ (lock.anchor().rate, rate);
                }
            }

            // The pace: frames a second, whichever of a family's two rates was taken.
            ASSERT_TRUE (lock.isLocked());
            EXPECT_NEAR (lock.speed() * frameRates[(std::size_t) lock.anchor().rate].exactFps, framesPerSecond, 1.0e-6);
        }
    }
}

// Frames that are no run: none locks, whatever their labels.
TEST (CoreLtcLock, FramesOutOfStepNeverLock)
{
    struct Case
    {
        const char* name;
        std::vector<int> labels;
        double periodSamples;
    };

    const Case cases[] = {
        { "labels that do not follow", { 100, 102, 104, 106, 108 }, 1920.0 },
        { "the same label again", { 100, 100, 100, 100 }, 1920.0 },
    };

    for (const auto& c : cases)
    {
        LtcLock lock;
        changesOf (lock, framesOf (c.labels, 1, c.periodSamples));
        EXPECT_FALSE (lock.isLocked()) << c.name;
    }

    // Frames that follow by label but not a frame period apart.
    auto frames = framesOf (labelsFrom (100, 5), 1, 1920.0);

    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i].startSample = (double) i * 2 * 1920.0;

    LtcLock lock;
    changesOf (lock, frames);
    EXPECT_FALSE (lock.isLocked());
}
