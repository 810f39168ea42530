#include "core/clock/TimecodeClock.h"
#include "support/MtcAssembler.h"
#include "support/TimecodeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace mirelka;

namespace
{
/** Drives a clock core with chosen readings and keeps what it emits, with the reading of
    the tick that emitted it.
*/
struct ClockRecorder final : ClockOutputs
{
    struct Frame
    {
        std::string time;
        double atMs;
        bool full;
    };

    struct Piece
    {
        int piece, nibble;
        double atMs;
    };

    struct Sequence
    {
        std::string time;
        int rateCode;
        double atMs; ///< when piece 7 went out
    };

    TimecodeClockCore clock;
    int rateIndex = 1;
    double nowMs = 0;
    std::vector<Frame> frames;
    std::vector<Piece> pieces;
    std::vector<Sequence> sequences;
    MtcAssembler assembler;

    void frame (const Timecode& t, int) override { frames.push_back ({ timecodeText (t), nowMs, false }); }
    void fullFrame (const Timecode&, int) override { frames.back().full = true; }

    void quarterFrame (int piece, int nibble) override
    {
        pieces.push_back ({ piece, nibble, nowMs });

        if (const auto time = assembler.add (piece, nibble))
            sequences.push_back ({ timecodeText (*time), time->rateCode, nowMs });
    }

    void lock (double positionMs, double clockMs)
    {
        nowMs = clockMs;
        clock.lock (positionMs, clockMs);
    }

    /** Ticks every stepMs up to endMs. */
    void run (double endMs, double stepMs = 0.25)
    {
        while (nowMs + stepMs <= endMs + 1.0e-9)
            tickAt (nowMs + stepMs);
    }

    void tickAt (double ms)
    {
        nowMs = ms;
        clock.tick (ms, rateIndex, *this);
    }
};
} // namespace

// MTC running backward, as a receiver reads it: a full frame of the frame entered first,
// then sequences of pieces 7 down to 0 at a quarter frame's spacing over the pace, each
// carrying the frame entered at its piece 7, two frames below the one before.
TEST (CoreClock, BackwardMtcRunsSevenToZeroFromAFullFrame)
{
    for (const auto speed : { -1.0, -0.5, -2.0 })
    {
        SCOPED_TRACE (speed);
        ClockRecorder recorder;
        recorder.nowMs = 0;
        recorder.clock.lock (3010.0, 0.0, speed); // 10 ms into 00:00:03:00 at 25 fps
        recorder.run (2000.0);

        ASSERT_FALSE (recorder.frames.empty());
        EXPECT_EQ (recorder.frames[0].time, "00:00:02:24");
        EXPECT_TRUE (recorder.frames[0].full);
        EXPECT_TRUE (std::none_of (recorder.frames.begin() + 1, recorder.frames.end(), [] (const auto& f)
                                   { return f.full; }));

        ASSERT_GE (recorder.pieces.size(), 32u);

        for (std::size_t i = 0; i < recorder.pieces.size(); ++i)
        {
            EXPECT_EQ (recorder.pieces[i].piece, 7 - (int) (i % 8)) << i;

            if (i > 0 && i % 8 != 0)
            {
                EXPECT_NEAR (recorder.pieces[i].atMs - recorder.pieces[i - 1].atMs, 10.0 / std::abs (speed), 1.0) << i;
            }
        }

        // Frame 00:00:02:24 entered at 10 ms over the pace; each sequence two frames further down.
        ASSERT_GE (recorder.sequences.size(), 4u);
        const std::string expected[] = { "00:00:02:24", "00:00:02:22", "00:00:02:20", "00:00:02:18" };

        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ (recorder.sequences[i].time, expected[i]) << i;

        EXPECT_NEAR (recorder.pieces[0].atMs, 10.0 / std::abs (speed), 0.5);
    }
}

// At a pace beyond what quarter frames follow, MTC is a full frame now and then: none of
// them closer than the spacing, each naming the frame that runs as it leaves.
TEST (CoreClock, MtcByFullFramesAtAPaceQuarterFramesCannotFollow)
{
    for (const auto speed : { 4.0, -4.0, 0.1 })
    {
        SCOPED_TRACE (speed);
        ClockRecorder recorder;
        recorder.clock.setMtcByFullFrames (true);
        recorder.clock.lock (60000.0, 0.0, speed);
        recorder.run (2000.0);

        EXPECT_TRUE (recorder.pieces.empty());
        std::vector<double> fullAt;

        for (const auto& frame : recorder.frames)
            if (frame.full)
                fullAt.push_back (frame.atMs);

        ASSERT_FALSE (fullAt.empty());
        EXPECT_LT (fullAt.front(), 1000.0 / 25.0 / std::abs (speed) + 1.0);

        for (std::size_t i = 1; i < fullAt.size(); ++i)
            EXPECT_GE (fullAt[i] - fullAt[i - 1], TimecodeClockCore::fullFrameSpacingMs - 1.0e-9) << i;

        // Every frame entered goes out, and a full frame at least every spacing and a frame.
        const auto framesEntered = 2000.0 * 25.0 * std::abs (speed) / 1000.0;
        EXPECT_NEAR ((double) recorder.frames.size(), framesEntered, 1.0);
        EXPECT_GE ((double) fullAt.size(), std::min (framesEntered, 2000.0 / (TimecodeClockCore::fullFrameSpacingMs + 1000.0 / 25.0 / std::abs (speed)) - 1.0));
    }
}

TEST (CoreClock, FirstFrameOnABoundaryOrTheNextOne)
{
    ClockRecorder onBoundary;
    onBoundary.lock (1000.0, 5000.0); // 00:00:01:00 at 25 fps
    onBoundary.run (5100.0);

    ASSERT_GE (onBoundary.frames.size(), 3u);
    EXPECT_EQ (onBoundary.frames[0].time, "00:00:01:00");
    EXPECT_TRUE (onBoundary.frames[0].full);
    EXPECT_EQ (onBoundary.frames[0].atMs, 5000.25);
    EXPECT_FALSE (onBoundary.frames[1].full);

    ClockRecorder inside;
    inside.lock (1020.0, 5000.0);
    inside.run (5100.0);

    ASSERT_GE (inside.frames.size(), 2u);
    EXPECT_EQ (inside.frames[0].time, "00:00:01:01");
    EXPECT_TRUE (inside.frames[0].full);
    EXPECT_EQ (inside.frames[0].atMs, 5020.25);
}

// Run backward (a source played backward), the clock emits each frame as it enters it,
// falling, across the turn of a second and a drop-frame minute, each when it falls due, and
// no quarter frames; a clock woken only at nextDueMs meets every one.
TEST (CoreClock, BackwardFramesFallAsTheyAreEntered)
{
    struct Case
    {
        int rateIndex;
        double positionMs; ///< where the clock starts, at reading 0: 10 ms into a frame
        std::vector<std::string> frames;
    };

    const Case cases[] = {
        { 1, 1050.0, { "00:00:01:00", "00:00:00:24", "00:00:00:23" } },
        { 2, 1801 * 1001.0 / 30.0 + 10.0, { "00:01:00:02", "00:00:59:29", "00:00:59:28" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rateIndex);
        // Without MTC, as a source read backward runs it: frames only.
        ClockRecorder recorder;
        recorder.rateIndex = c.rateIndex;
        recorder.clock.setQuarterFramesWanted (false);
        recorder.clock.lock (c.positionMs, 0.0, -1.0);
        const auto frameMs = 1000.0 * frameRates[(std::size_t) c.rateIndex].frameStartScale / frameRates[(std::size_t) c.rateIndex].nominalFps;
        const auto firstStart = std::floor (c.positionMs / frameMs) * frameMs;
        EXPECT_NEAR (recorder.clock.nextDueMs (c.rateIndex), c.positionMs - firstStart, 1.0e-9);

        // Woken at each due reading only, as the clock's thread is.
        for (int wake = 0; wake < 3; ++wake)
            recorder.tickAt (recorder.clock.nextDueMs (c.rateIndex) + 0.01);

        ASSERT_EQ (recorder.frames.size(), c.frames.size());

        for (std::size_t i = 0; i < c.frames.size(); ++i)
        {
            EXPECT_EQ (recorder.frames[i].time, c.frames[i]) << i;
            EXPECT_NEAR (recorder.frames[i].atMs, c.positionMs - (firstStart - (double) i * frameMs) + 0.01, 1.0e-6) << i;
            EXPECT_FALSE (recorder.frames[i].full);
        }

        EXPECT_TRUE (recorder.pieces.empty());
    }
}

TEST (CoreClock, QuarterFramesFallAtQuarterFrameSpacing)
{
    struct Case
    {
        int rateIndex;
        std::vector<double> dueMs; ///< of the first sequence's pieces
    };

    const Case cases[] = {
        { 0, { 0, 10, 20, 31, 41, 52, 62, 72 } },
        { 1, { 0, 10, 20, 30, 40, 50, 60, 70 } },
        { 3, { 0, 8, 16, 25, 33, 41, 50, 58 } },
        { 4, { 0, 10, 20, 31, 41, 52, 62, 72 } },
    };

    for (const auto& c : cases)
    {
        ClockRecorder recorder;
        recorder.rateIndex = c.rateIndex;
        recorder.lock (0.0, 1000.0);
        recorder.run (1200.0);

        ASSERT_GE (recorder.pieces.size(), 8u);

        for (int piece = 0; piece < 8; ++piece)
        {
            EXPECT_EQ (recorder.pieces[(std::size_t) piece].piece, piece);
            EXPECT_EQ (recorder.pieces[(std::size_t) piece].atMs - 0.25, 1000.0 + c.dueMs[(std::size_t) piece]) << "rate " << c.rateIndex << ", piece " << piece;
        }
    }

    // At 25 fps the second sequence is label 2's, 80 to 150 ms in.
    ClockRecorder recorder;
    recorder.lock (0.0, 0.0);
    recorder.run (200.0);
    ASSERT_GE (recorder.sequences.size(), 2u);
    EXPECT_EQ (recorder.sequences[0].time, "00:00:00:00");
    EXPECT_EQ (recorder.sequences[1].time, "00:00:00:02");
    EXPECT_EQ (recorder.pieces[8].atMs - 0.25, 80.0);
    EXPECT_EQ (recorder.pieces[15].atMs - 0.25, 150.0);

    // At a source's pace (0.8 times nominal at 25 fps), frames and pieces stretch with it:
    // the second sequence's frame starts at 100 ms, its pieces 12.5 ms apart.
    ClockRecorder slow;
    slow.nowMs = 0.0;
    slow.clock.lock (0.0, 0.0, 0.8);
    slow.run (200.0);
    ASSERT_GE (slow.pieces.size(), 16u);
    ASSERT_GE (slow.frames.size(), 4u);
    EXPECT_EQ (slow.frames[2].time, "00:00:00:02");
    EXPECT_NEAR (slow.frames[2].atMs - 0.25, 100.0, 0.25);

    for (int piece = 0; piece < 8; ++piece)
        EXPECT_NEAR (slow.pieces[(std::size_t) (8 + piece)].atMs - 0.25, std::floor (100.0 + 12.5 * piece), 1.0) << "piece " << piece;
}

// Due times are whole clock milliseconds, truncated: up to one before the frame starts. The
// first sequence after a lock follows its full frame; every later one is queued ahead, so
// that its first piece leaves when it falls due, before the frame it carries.
TEST (CoreClock, LaterSequencesStartWhenTheirFirstPieceFallsDue)
{
    ClockRecorder recorder;
    recorder.lock (0.0, 0.3); // frames start 0.3 ms after whole clock milliseconds
    recorder.run (200.0);

    ASSERT_GE (recorder.frames.size(), 3u);
    ASSERT_GE (recorder.pieces.size(), 9u);
    EXPECT_EQ (recorder.frames[0].atMs, 0.55);
    EXPECT_EQ (recorder.pieces[0].atMs, 0.55);

    EXPECT_EQ (recorder.pieces[8].piece, 0);
    EXPECT_EQ (recorder.pieces[8].atMs, 80.05); // due at 80
    EXPECT_EQ (recorder.frames[2].atMs, 80.55); // starts at 80.3
    ASSERT_GE (recorder.sequences.size(), 2u);
    EXPECT_EQ (recorder.sequences[1].time, "00:00:00:02");
}

TEST (CoreClock, SequencesFollowTheParityOfTheFirstFrame)
{
    ClockRecorder recorder;
    recorder.lock (3 * 40.0, 0.0); // label 3 at 25 fps
    recorder.run (400.0);

    ASSERT_GE (recorder.sequences.size(), 4u);
    EXPECT_EQ (recorder.sequences[0].time, "00:00:00:03");
    EXPECT_EQ (recorder.sequences[1].time, "00:00:00:05");
    EXPECT_EQ (recorder.sequences[2].time, "00:00:00:07");
}

TEST (CoreClock, RateCodeTravelsInPieceSeven)
{
    const std::pair<int, int> cases[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 0 }, { 5, 3 } };

    for (const auto& [rateIndex, rateCode] : cases)
    {
        ClockRecorder recorder;
        recorder.rateIndex = rateIndex;
        recorder.lock (0.0, 0.0);
        recorder.run (100.0);

        ASSERT_FALSE (recorder.sequences.empty());
        EXPECT_EQ (recorder.sequences[0].rateCode, rateCode) << "rate " << rateIndex;
        EXPECT_EQ (recorder.pieces[7].nibble, 2 * rateCode) << "rate " << rateIndex;
    }
}

TEST (CoreClock, DropFrameSkipsTheDroppedLabels)
{
    for (const auto& [count, before, after] : { std::tuple { 1795, "00:00:59:29", "00:01:00:02" }, std::tuple { 17977, "00:09:59:29", "00:10:00:00" } })
    {
        ClockRecorder recorder;
        recorder.rateIndex = 2;
        const auto positionMs = count * 1001.0 / 30.0;
        recorder.lock (positionMs, 0.0);
        recorder.run (300.0);

        std::vector<std::string> times;

        for (const auto& frame : recorder.frames)
            times.push_back (frame.time);

        const auto at = std::find (times.begin(), times.end(), before);
        ASSERT_NE (at, times.end()) << before;
        ASSERT_NE (at + 1, times.end());
        EXPECT_EQ (*(at + 1), after);

        // Every frame of 29.97 lasts 1001 / 30 ms, across the skipped labels too.
        for (std::size_t i = 1; i < recorder.frames.size(); ++i)
            EXPECT_NEAR (recorder.frames[i].atMs - recorder.frames[i - 1].atMs, 1001.0 / 30.0, 0.5);

        for (const auto& sequence : recorder.sequences)
            EXPECT_EQ (sequence.rateCode, 2);
    }
}

TEST (CoreClock, PullDownRatesStartFramesLater)
{
    for (const auto& [rateIndex, fps] : { std::pair { 4, 24.0 }, std::pair { 5, 30.0 } })
    {
        ClockRecorder recorder;
        recorder.rateIndex = rateIndex;
        recorder.lock (0.0, 0.0);
        recorder.run (2100.0);

        ASSERT_GE (recorder.frames.size(), (std::size_t) fps * 2);
        const auto& frame = recorder.frames[(std::size_t) fps * 2];
        EXPECT_EQ (frame.time, timecodeText (0, 0, 2, 0));
        EXPECT_NEAR (frame.atMs, 2002.0, 0.25); // two seconds of timecode, 1.001 times later
    }
}

TEST (CoreClock, DelayedTickSendsPassedFramesAndDropsOverduePieces)
{
    ClockRecorder recorder;
    recorder.lock (0.0, 0.0);
    recorder.run (20.0);
    recorder.tickAt (170.0); // 150 ms late

    std::vector<std::string> times;

    for (const auto& frame : recorder.frames)
        times.push_back (frame.time);

    EXPECT_EQ (times, (std::vector<std::string> { "00:00:00:00", "00:00:00:01", "00:00:00:02", "00:00:00:03", "00:00:00:04" }));

    // Pieces due at 0 and 10 ms went out in time. Of those due since, the ones 100 ms or
    // more overdue (label 0's, due 20 to 70) are dropped; label 2's (80 to 150) and the
    // first of label 4's (160) follow late, in order.
    std::vector<int> late;

    for (const auto& piece : recorder.pieces)
        if (piece.atMs == 170.0)
            late.push_back (piece.piece);

    EXPECT_EQ (late, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 0 }));
    EXPECT_EQ (recorder.pieces.size(), 2u + 9u);
}

// A clock whose first tick after a lock comes late, as on a machine too busy to run its
// thread: the frames passed go out, the full frame names the one that runs now (not a frame
// gone by), and MTC goes on from there with piece 0 of its sequence, none of it dropped.
TEST (CoreClock, AFullFrameAfterAStallNamesTheFrameThatRunsNow)
{
    ClockRecorder recorder;
    recorder.lock (0.0, 0.0);
    recorder.tickAt (135.0); // frames 0 to 3 passed; 3 began at 120 ms
    recorder.run (300.0);

    ASSERT_GE (recorder.frames.size(), 4u);
    EXPECT_EQ (recorder.frames[3].time, "00:00:00:03");

    for (std::size_t i = 0; i < recorder.frames.size(); ++i)
        EXPECT_EQ (recorder.frames[i].full, i == 3) << i;

    // Pieces 0 and 1 of label 3 (due 120 and 130 ms) at once, the rest on time.
    ASSERT_GE (recorder.pieces.size(), 3u);
    EXPECT_EQ (recorder.pieces[0].piece, 0);
    EXPECT_EQ (recorder.pieces[1].piece, 1);
    EXPECT_EQ (recorder.pieces[1].atMs, 135.0);
    EXPECT_EQ (recorder.pieces[2].piece, 2);
    EXPECT_EQ (recorder.pieces[2].atMs, 140.25);
    ASSERT_GE (recorder.sequences.size(), 2u);
    EXPECT_EQ (recorder.sequences[0].time, "00:00:00:03");
    EXPECT_EQ (recorder.sequences[1].time, "00:00:00:05");
}

// Quarter frames unwanted for a while (a still transport), then a lock that wants them: the
// first piece after the full frame goes out, so that a receiver's first sequence is the full
// frame's.
TEST (CoreClock, ALockAfterUnwantedQuarterFramesStartsWithPieceZero)
{
    ClockRecorder recorder;
    recorder.lock (0.0, 0.0);
    recorder.clock.setQuarterFramesWanted (false);
    recorder.run (200.0);
    ASSERT_TRUE (recorder.pieces.empty());

    recorder.lock (10000.0, 1000.0); // 00:00:10:00 starts now
    recorder.clock.setQuarterFramesWanted (true);
    const auto framesBefore = recorder.frames.size();
    recorder.run (1200.0);

    ASSERT_GT (recorder.frames.size(), framesBefore);
    EXPECT_TRUE (recorder.frames[framesBefore].full);
    ASSERT_FALSE (recorder.pieces.empty());
    EXPECT_EQ (recorder.pieces.front().piece, 0);
    ASSERT_FALSE (recorder.sequences.empty());
    EXPECT_EQ (recorder.sequences.front().time, "00:00:10:00");
}

TEST (CoreClock, RelockDiscardsPendingPieces)
{
    ClockRecorder recorder;
    recorder.lock (0.0, 0.0);
    recorder.run (25.0); // pieces 0..2 of label 0 sent, 3..7 pending

    recorder.lock (3600000.0, 500.0); // stopped, then started an hour later
    recorder.run (700.0);

    ASSERT_GE (recorder.sequences.size(), 1u);
    EXPECT_EQ (recorder.sequences[0].time, "01:00:00:00");

    for (std::size_t i = 3; i < recorder.pieces.size(); ++i)
        EXPECT_GE (recorder.pieces[i].atMs, 500.0);

    EXPECT_TRUE (recorder.frames[1].full);
}

// Restarting MTC in the middle of a sequence keeps the frames where they were: the next
// frame is also a full frame, the rest of the old sequence never goes out, and the next
// sequence carries the full frame's timecode, whatever that frame's parity.
TEST (CoreClock, MtcRestartsAtTheNextFrameWithoutMovingTheClock)
{
    ClockRecorder recorder;
    recorder.lock (0.0, 0.0);
    recorder.run (105.0); // frames 0..2; label 2's pieces 0..2 sent, 3..7 pending
    const auto piecesBefore = recorder.pieces.size();

    recorder.clock.restartMtc();
    recorder.run (300.0);

    ASSERT_GE (recorder.frames.size(), 8u);

    for (std::size_t i = 0; i < recorder.frames.size(); ++i)
    {
        EXPECT_EQ (recorder.frames[i].time, "00:00:00:0" + std::to_string (i));
        EXPECT_EQ (recorder.frames[i].atMs, 40.0 * (double) i + 0.25);
        EXPECT_EQ (recorder.frames[i].full, i == 0 || i == 3);
    }

    ASSERT_GT (recorder.pieces.size(), piecesBefore);
    EXPECT_EQ (recorder.pieces[piecesBefore].piece, 0);
    EXPECT_EQ (recorder.pieces[piecesBefore].atMs, 120.25);
    ASSERT_GE (recorder.sequences.size(), 3u);
    EXPECT_EQ (recorder.sequences[1].time, "00:00:00:03");
    EXPECT_EQ (recorder.sequences[2].time, "00:00:00:05");
}

TEST (CoreClock, HoursWrapAfterADay)
{
    ClockRecorder recorder;
    recorder.lock (86400000.0 - 80.0, 0.0); // 23:59:59:23 at 25 fps
    recorder.run (200.0);

    ASSERT_GE (recorder.frames.size(), 4u);
    EXPECT_EQ (recorder.frames[0].time, "23:59:59:23");
    EXPECT_EQ (recorder.frames[1].time, "23:59:59:24");
    EXPECT_EQ (recorder.frames[2].time, "00:00:00:00");
    // Hours, minutes and seconds of 16 or more use the high nibbles too.
    ASSERT_GE (recorder.sequences.size(), 2u);
    EXPECT_EQ (recorder.sequences[0].time, "23:59:59:23");
    EXPECT_EQ (recorder.sequences[0].rateCode, 1);
    EXPECT_EQ (recorder.sequences[1].time, "00:00:00:00");
}

TEST (CoreClock, NextDueIsTheNextBoundaryOrPiece)
{
    ClockRecorder recorder;
    recorder.lock (0.0, 1000.0);
    EXPECT_DOUBLE_EQ (recorder.clock.nextDueMs (1), 1000.0);

    recorder.tickAt (1000.5); // frame 0 and its piece 0 are out
    EXPECT_DOUBLE_EQ (recorder.clock.nextDueMs (1), 1010.0);

    recorder.run (1075.0); // the sequence is out; frame 2 is next
    EXPECT_DOUBLE_EQ (recorder.clock.nextDueMs (1), 1080.0);
}

// Every other piece falls on a frame boundary, up to two milliseconds after its due time
// truncated to whole milliseconds: the thread wakes once for both, at the boundary. At every
// rate, locked between two readings, a second of wake-ups is one per piece, and each piece
// and frame leaves at its due time or its boundary, never before.
TEST (CoreClock, WakesOncePerDistinctDueTime)
{
    for (int rateIndex = 0; rateIndex < numFrameRates; ++rateIndex)
    {
        SCOPED_TRACE (::testing::Message() << "rate " << rateIndex);
        ClockRecorder recorder;
        recorder.rateIndex = rateIndex;
        recorder.lock (3600000.0 + 13.0, 1000.37);

        auto wakeUps = 0;

        for (auto now = 1000.37; now < 2000.37; ++wakeUps)
        {
            recorder.tickAt (now);
            now = recorder.clock.nextDueMs (rateIndex) + 0.05;
        }

        // A second holds four pieces a nominal frame, give or take those on its edges.
        const auto piecesPerSecond = 4 * nominalFps (rateIndex);
        EXPECT_NEAR ((double) recorder.pieces.size(), piecesPerSecond, 2.0);
        EXPECT_LE ((std::size_t) wakeUps, recorder.pieces.size() + 1);

        // Each piece goes out 0.05 ms after its deadline: within a quarter frame of the
        // one before, and those on a boundary with their frame.
        const auto quarterFrameMs = 250.0 / nominalFps (rateIndex);

        for (std::size_t i = 1; i < recorder.pieces.size(); ++i)
            EXPECT_NEAR (recorder.pieces[i].atMs - recorder.pieces[i - 1].atMs, quarterFrameMs, 2.0) << i;

        // Whole milliseconds each, a quarter frame on average: 10 ms at 25 fps, 10.42 at 24,
        // told apart.
        const auto meanSpacingMs = (recorder.pieces.back().atMs - recorder.pieces.front().atMs) / (double) (recorder.pieces.size() - 1);
        EXPECT_NEAR (meanSpacingMs, quarterFrameMs, 0.05);

        for (const auto& frame : recorder.frames)
            EXPECT_TRUE (std::any_of (recorder.pieces.begin(), recorder.pieces.end(), [&frame] (const auto& piece)
                                      { return piece.atMs == frame.atMs; }))
                << frame.time;
    }
}

// The tick thread sleeps until nextDueMs. Wherever the clock is locked, even past the last
// label where no frame ever comes, that reading never lies before the tick, and every
// wake-up at it sends something: the thread cannot spin.
TEST (CoreClock, EveryWakeUpFindsSomethingDueWhereverTheClockIsLocked)
{
    enum class Sent
    {
        everyFrame,
        acrossMidnight, ///< at 24, 25 and 30 fps: 23:59:59 turns to 00:00:00:00
        nothing, ///< past the last label
        framesUpToTheLastLabel ///< at 25 fps: the last label 100 ms on, then nothing
    };

    const std::pair<double, Sent> positionsMs[] = {
        { 0.0, Sent::everyFrame },
        { 3600000.0, Sent::everyFrame },
        { -1000.5, Sent::everyFrame },
        { 86400000.0 - 80.0, Sent::acrossMidnight },
        { 2147483647.0 / 25.0 * 1000.0 - 100.0, Sent::framesUpToTheLastLabel },
        { 1.0e11, Sent::nothing },
        { 1.0e18, Sent::nothing },
        { -1.0e18, Sent::nothing },
        { 1.0e300, Sent::nothing },
        { -1.0e300, Sent::nothing },
        { std::numeric_limits<double>::quiet_NaN(), Sent::nothing },
    };

    for (int rateIndex = 0; rateIndex < numFrameRates; ++rateIndex)
    {
        for (const auto& [positionMs, sent] : positionsMs)
        {
            SCOPED_TRACE (::testing::Message() << "rate " << rateIndex << ", position " << positionMs << " ms");

            // 100 ms before the last label of 25 fps: slower rates count on beyond it, faster
            // ones passed their own last label long before.
            auto expected = sent;

            if (expected == Sent::framesUpToTheLastLabel && nominalFps (rateIndex) != 25)
                expected = nominalFps (rateIndex) < 25 ? Sent::everyFrame : Sent::nothing;

            // The rates a little slower than their count reach midnight later.
            if (expected == Sent::acrossMidnight && frameRates[(std::size_t) rateIndex].exactFps != nominalFps (rateIndex))
                expected = Sent::everyFrame;

            ClockRecorder recorder;
            recorder.rateIndex = rateIndex;
            recorder.lock (positionMs, 1000.0);

            auto wakeUps = 0;

            for (auto now = 1000.0; now < 2000.0; ++wakeUps)
            {
                recorder.tickAt (now);
                const auto dueMs = recorder.clock.nextDueMs (rateIndex);
                ASSERT_GE (dueMs, now);
                now = dueMs + 0.05; // a thread wakes a little after its deadline
            }

            EXPECT_LE ((std::size_t) wakeUps, recorder.frames.size() + recorder.pieces.size() + 1);

            // Before zero every label reads 00:00:00:00; from zero on no frame comes twice.
            for (std::size_t i = 1; i < recorder.frames.size() && positionMs >= 0.0; ++i)
                EXPECT_NE (recorder.frames[i].time, recorder.frames[i - 1].time);

            switch (expected)
            {
                case Sent::everyFrame:
                    EXPECT_GE (recorder.frames.size(), 23u);
                    break;
                case Sent::acrossMidnight:
                {
                    const auto midnight = std::find_if (recorder.frames.begin(), recorder.frames.end(), [] (const auto& frame)
                                                        { return frame.time == "00:00:00:00"; });
                    ASSERT_NE (midnight, recorder.frames.end());
                    ASSERT_NE (midnight, recorder.frames.begin());
                    EXPECT_EQ ((midnight - 1)->time, "23:59:59:" + std::to_string (nominalFps (rateIndex) - 1));
                    EXPECT_GE (recorder.frames.size(), 23u);
                    break;
                }
                case Sent::nothing:
                    EXPECT_TRUE (recorder.frames.empty() && recorder.pieces.empty());
                    break;
                case Sent::framesUpToTheLastLabel:
                    // Frames at 20, 60 and 100 ms, the last one the last label: 2147483647
                    // frames, hours counted modulo 24.
                    ASSERT_EQ (recorder.frames.size(), 3u);
                    EXPECT_EQ (recorder.frames.back().time, "04:55:45:22");
                    break;
            }
        }
    }
}

// Without MTC the thread wakes for frames only; wanted again, pieces resume with the next
// one to fall due, never with those that fell due unsent in the meantime.
TEST (CoreClock, UnwantedQuarterFramesFallDueUnsent)
{
    ClockRecorder recorder;
    recorder.lock (3600000.0 + 13.0, 1000.0);

    // The tick thread: wakes a little after each nextDueMs, ticks, sleeps again.
    auto wakeUps = 0;
    const auto runUntil = [&] (double endMs)
    {
        for (auto now = recorder.nowMs; now < endMs; ++wakeUps)
        {
            recorder.tickAt (now);
            now = recorder.clock.nextDueMs (recorder.rateIndex) + 0.05;
        }
    };

    recorder.clock.setQuarterFramesWanted (false);
    runUntil (1500.0);
    EXPECT_TRUE (recorder.pieces.empty());
    EXPECT_EQ (recorder.frames.size(), 12u); // 01:00:00:01 at 1027 ms to 01:00:00:12 at 1467 ms
    EXPECT_LE (wakeUps, 13);

    // Wanted again between two frames (a change wakes the thread at once).
    recorder.clock.setQuarterFramesWanted (true);
    recorder.tickAt (1500.0);
    EXPECT_TRUE (recorder.pieces.empty());

    runUntil (2000.0);
    ASSERT_FALSE (recorder.pieces.empty());
    EXPECT_GT (recorder.pieces.front().atMs, 1501.0);
    EXPECT_GE (recorder.sequences.size(), 4u);

    // Every piece leaves within a tick of its spacing: no backlog went out at once.
    for (std::size_t i = 1; i < recorder.pieces.size(); ++i)
        EXPECT_GT (recorder.pieces[i].atMs - recorder.pieces[i - 1].atMs, 5.0) << i;
}

TEST (CoreClock, PositionsBeyondMillisecondPrecisionDoNotHang)
{
    for (const auto positionMs : { 1.0e17, -1.0e17, 1.0e300 })
    {
        ClockRecorder recorder;
        recorder.lock (positionMs, 0.0);
        recorder.run (5.0);
        EXPECT_LE (recorder.frames.size(), 5u) << positionMs;
    }
}

// Held, the clock emits the held label at every frame boundary, without MTC; let go, the
// frames run on from where the clock counted, starting with a full frame.
TEST (CoreTimecodeClock, HeldFramesRepeatOneLabelWithoutMtc)
{
    ClockRecorder recorder;
    recorder.lock (10000.0, 0.0); // 00:00:10:00 at 25 fps
    recorder.clock.setStill (260); // 00:00:10:10
    recorder.run (199.0);

    ASSERT_EQ (recorder.frames.size(), 5u);

    for (const auto& frame : recorder.frames)
    {
        EXPECT_EQ (frame.time, "00:00:10:10");
        EXPECT_FALSE (frame.full);
    }

    EXPECT_TRUE (recorder.pieces.empty());
    EXPECT_DOUBLE_EQ (recorder.clock.nextDueMs (1), 200.0);

    recorder.clock.setStill (std::nullopt);
    recorder.run (399.0);
    ASSERT_EQ (recorder.frames.size(), 10u);
    EXPECT_EQ (recorder.frames[5].time, "00:00:10:05");
    EXPECT_TRUE (recorder.frames[5].full);
    EXPECT_FALSE (recorder.pieces.empty());
}
