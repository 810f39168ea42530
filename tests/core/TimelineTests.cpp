// Every output held to a DAW's timeline as it really moves: at other speeds, backward, held,
// jumping. LTC is read by libltc, as a reader at the end of the cable would, with the
// direction it reads; Art-Net's frames and MTC as they leave the clock, against where the
// timeline stood when they left.
#include "support/LibltcReader.h"
#include "support/LtcReading.h"
#include "support/MtcAssembler.h"
#include "support/TimelineRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

using namespace mirelka;

namespace
{
struct Case
{
    const char* what;
    double sampleRate;
    FrameRateIndex fps;
    int blockSize;
    double seconds;
    std::function<double (double)> speedAt;
};

/** What a receiver of each output finds wrong, and how much it got. */
struct Findings
{
    int ltcRead = 0, ltcOff = 0, ltcWrongDirection = 0;
    int readerRead = 0, readerOff = 0; ///< the project's own reader, which reads 0.8 to 1.2 times nominal either way
    int packets = 0, packetsOff = 0;
    int sequences = 0, sequencesOff = 0, piecesOutOfOrder = 0;

    std::string text() const
    {
        std::ostringstream out;
        out << "LTC " << ltcRead << " read, " << ltcOff << " off, " << ltcWrongDirection << " in the wrong direction (the project's reader "
            << readerRead << " read, " << readerOff << " off); Art-Net "
            << packets << " sent, " << packetsOff << " off; MTC " << sequences << " sequences, " << sequencesOff << " off, "
            << piecesOutOfOrder << " pieces out of order";
        return out.str();
    }
};

/** Real frames of the timeline at a time, at the rate's exact pace. Before zero the
    outputs send 00:00:00:00: the timeline stands in it there as far as they can tell.
*/
double framesAt (const TimelineRun& run, double ms)
{
    const auto frames = run.timelineAtMs (ms) * frameRates[(std::size_t) run.fps].exactFps;
    return frames < 0.0 ? std::fmod (frames, 1.0) + 1.0 : frames;
}

/** The real frame count (frames since zero) of a label. */
double realFrameOf (const Timecode& time, FrameRateIndex fps)
{
    const auto& rate = frameRates[(std::size_t) fps];
    const auto label = timecodeToLabel (time, rate.nominalFps);
    return rate.dropFrame ? (double) label - 2.0 * (label / 1800) + 2.0 * (label / 18000) : (double) label;
}

/** Timecode of the frame the timeline stands in at a time. */
Timecode timecodeAt (const TimelineRun& run, double ms)
{
    return labelToTimecode (positionToLabel (run.timelineAtMs (ms), run.fps), run.fps);
}

/** Holds each output to the timeline as a receiver gets it. The first block of a play goes
    out at the pace a play mostly has, 1: a host tells its pace only with the next block, so
    what leaves before that is not judged.
*/
Findings judge (const TimelineRun& run)
{
    Findings found;
    const auto samplesPerMs = run.sampleRate * 0.001;
    const auto firstBlockMs = run.blockSize / samplesPerMs;

    // Each LTC frame carries the label the timeline crosses at its middle, read in the
    // direction the timeline moves there.
    // libltc is told the frame's length at the speed the run starts with, as a reader set
    // up for a slow or fast source would be.
    const auto spf = (int) std::lround (run.sampleRate / frameRates[(std::size_t) run.fps].exactFps / std::clamp (std::abs (run.speedAt (0.0)), 0.1, 4.0));

    for (const auto& read : readWithLibltc (run.ltc, spf))
    {
        if ((double) std::min (read.frame.off_start, read.frame.off_end) < run.blockSize)
            continue;

        const auto middleMs = 0.5 * (double) (read.frame.off_start + read.frame.off_end) / samplesPerMs;
        const Timecode decoded { read.time.hours, read.time.mins, read.time.secs, read.time.frame };
        ++found.ltcRead;
        found.ltcOff += decoded == timecodeAt (run, middleMs) ? 0 : 1;

        const auto backward = run.timelineAtMs (middleMs + 1.0) < run.timelineAtMs (middleMs - 1.0);
        found.ltcWrongDirection += (read.frame.reverse != 0) == backward ? 0 : 1;
    }

    // The project's own reader, which follows LTC from 0.8 to 1.2 times nominal, the same.
    for (const auto& read : readLtcFrames (run.ltc, run.sampleRate))
    {
        if (read.startSample < run.blockSize)
            continue;

        const auto middleMs = (read.startSample + 0.5 * read.lengthSamples) / samplesPerMs;
        const auto backward = run.timelineAtMs (middleMs + 1.0) < run.timelineAtMs (middleMs - 1.0);
        ++found.readerRead;
        found.readerOff += read.time == timecodeAt (run, middleMs) && read.backward == backward ? 0 : 1;
    }

    // Each packet leaves as the timeline enters its frame: forward at its start, backward at
    // its end; a tenth of a frame either way is a millisecond or two of a receiver's jitter.
    // The first after a start or a jump leaves where the timeline stands in its frame.
    std::optional<double> lastFrame;

    for (const auto& sent : run.frames)
    {
        if (sent.atMs < firstBlockMs)
            continue;

        ++found.packets;
        const auto start = realFrameOf (sent.time, run.fps);
        const auto at = framesAt (run, sent.atMs);
        const auto followsOn = lastFrame.has_value() && std::abs (start - *lastFrame) == 1.0;
        lastFrame = start;

        if (! followsOn)
        {
            found.packetsOff += at >= start - 0.1 && at <= start + 1.1 ? 0 : 1;
            continue;
        }

        const auto backward = framesAt (run, sent.atMs + 1.0) < framesAt (run, sent.atMs - 1.0);
        const auto entered = backward ? start + 1.0 : start;
        found.packetsOff += std::abs (at - entered) <= 0.1 ? 0 : 1;
    }

    // MTC as a receiver assembles it: pieces in order, from one full frame to the next, each
    // sequence carrying the frame that its first piece went out in.
    MtcAssembler assembler;
    double firstPieceMs = 0;
    std::size_t fullFramesBefore = 0;
    std::optional<int> previous;

    for (const auto& piece : run.pieces)
    {
        if (piece.atMs < firstBlockMs)
            continue;

        const auto fullFrames = (std::size_t) std::count_if (run.fullFrames.begin(), run.fullFrames.end(), [&piece] (const auto& f)
                                                             { return f.atMs <= piece.atMs; });

        if (fullFrames != fullFramesBefore)
            previous.reset();

        fullFramesBefore = fullFrames;

        if (previous.has_value())
        {
            const auto step = (piece.piece - *previous + 8) % 8;
            found.piecesOutOfOrder += step == 1 || step == 7 ? 0 : 1;
        }

        if ((piece.piece == 0 && previous != 1) || (piece.piece == 7 && previous != 6))
            firstPieceMs = piece.atMs;

        previous = piece.piece;

        if (const auto time = assembler.add (piece.piece, piece.nibble))
        {
            ++found.sequences;
            const auto carried = realFrameOf ({ time->hours, time->minutes, time->seconds, time->frames }, run.fps);
            const auto at = framesAt (run, firstPieceMs);
            const auto entered = time->backward ? carried + 1.0 : carried;
            found.sequencesOff += std::abs (at - entered) <= 0.15 ? 0 : 1;
        }
    }

    return found;
}

/** The frames the timeline enters over the run after its first block, in either direction. */
double framesCrossed (const TimelineRun& run)
{
    auto crossed = 0.0;

    for (auto i = (std::size_t) run.blockSize + 1; i < run.timelineSeconds.size(); ++i)
        crossed += std::abs (run.timelineSeconds[i] - run.timelineSeconds[i - 1]);

    return crossed * frameRates[(std::size_t) run.fps].exactFps;
}

TimelineRun runOf (const Case& c)
{
    TimelineRun run;
    run.sampleRate = c.sampleRate;
    run.fps = c.fps;
    run.blockSize = c.blockSize;
    run.seconds = c.seconds;
    run.speedAt = c.speedAt;
    run.run();
    return run;
}

std::function<double (double)> steady (double speed)
{
    return [speed] (double)
    { return speed; };
}

std::function<double (double)> from (double first, double atSeconds, double then)
{
    return [=] (double t)
    { return t < atSeconds ? first : then; };
}
} // namespace

// Steady speeds within what every output follows: every LTC frame read, in its direction,
// carries the timeline's label; every packet and every MTC sequence its frame.
TEST (CoreTimeline, EveryOutputFollowsASteadySpeedEitherWay)
{
    // A minute of the slow and slightly-off speeds, where an error would grow (ten seconds
    // under the sanitizers, which run the same code many times slower).
#if defined(MIRELKA_SANITIZED)
    constexpr double aMinute = 10.0;
#else
    constexpr double aMinute = 60.0;
#endif

    const Case cases[] = {
        { "half speed", 48000.0, 1, 512, aMinute, steady (0.5) },
        { "0.25", 48000.0, 1, 512, aMinute, steady (0.25) },
        { "0.9", 48000.0, 1, 512, aMinute, steady (0.9) },
        { "1.1", 48000.0, 1, 512, 6.0, steady (1.1) },
        { "0.999, a slaved transport", 48000.0, 1, 512, aMinute, steady (0.999) },
        { "1.001, 29.97 drop-frame", 48000.0, 2, 512, aMinute, steady (1.001) },
        { "half speed, 192 kHz, 23.976", 192000.0, 4, 512, 4.0, steady (0.5) },
        { "2, shuttle", 48000.0, 1, 512, 4.0, steady (2.0) },
        { "reverse", 48000.0, 1, 512, 4.0, steady (-1.0) },
        { "half speed reverse", 48000.0, 1, 512, 4.0, steady (-0.5) },
        { "half speed, 44.1 kHz, blocks of 7", 44100.0, 1, 7, 4.0, steady (0.5) },
        { "reverse, 96 kHz, 29.97 drop-frame, blocks of 8192", 96000.0, 2, 8192, 4.0, steady (-1.0) },
        { "0.5 in blocks of 1", 48000.0, 1, 1, 2.0, steady (0.5) },
        { "1 to 0.5 and back", 48000.0, 1, 512, 6.0, [] (double t)
          { return t < 2.0 || t >= 4.0 ? 1.0 : 0.5; } },
        { "1 to -1", 48000.0, 1, 512, 4.0, from (1.0, 2.0, -1.0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto run = runOf (c);
        const auto found = judge (run);
        std::cout << "[ timeline ] " << c.what << ": " << found.text() << "\n";

        // A few frames may be lost where the direction turns, and libltc takes a frame or
        // two to find its bit clock at each start.
        auto changes = 0.0;

        for (auto t = 0.01; t < c.seconds; t += 0.01)
            changes += c.speedAt (t) != c.speedAt (t - 0.01) ? 1.0 : 0.0;

        EXPECT_GE (found.ltcRead, framesCrossed (run) - 3.0 - 2.0 * changes);
        EXPECT_EQ (found.ltcOff, 0);
        EXPECT_EQ (found.ltcWrongDirection, 0);
        EXPECT_EQ (found.readerOff, 0);

        auto readerReadsThroughout = true;

        for (auto t = 0.0; t < c.seconds; t += 0.01)
            readerReadsThroughout = readerReadsThroughout && std::abs (c.speedAt (t)) >= 0.8 && std::abs (c.speedAt (t)) <= 1.2;

        if (readerReadsThroughout)
        {
            EXPECT_GE (found.readerRead, framesCrossed (run) - 6.0 - 2.0 * changes);
        }

        EXPECT_GE (found.packets, framesCrossed (run) - 2.0);
        EXPECT_EQ (found.packetsOff, 0);

        // A play that takes up its pace after its first block, and each change, is told by
        // full frames for a tenth of a second, a few sequences' worth.
        EXPECT_GE (found.sequences, framesCrossed (run) / 2.0 - 4.0 - 3.0 * changes);
        EXPECT_EQ (found.sequencesOff, 0);
        EXPECT_EQ (found.piecesOutOfOrder, 0);
    }
}

// Past the limits each output follows: LTC falls silent where its half-bits would be shorter
// than two samples and comes back on a frame of the timeline; MTC is a full frame now and
// then where quarter frames cannot follow; Art-Net goes on frame by frame.
TEST (CoreTimeline, PastTheLimitsEachOutputSaysWhereTheTimelineIs)
{
    struct Limit
    {
        Case c;
        bool ltcWritten;
    };

    const Limit limits[] = {
        { { "4, shuttle", 48000.0, 1, 512, 3.0, steady (4.0) }, true },
        { { "-4", 44100.0, 3, 512, 3.0, steady (-4.0) }, true },
        { { "8", 48000.0, 1, 512, 3.0, steady (8.0) }, false },
        { { "0.1", 48000.0, 1, 512, 6.0, steady (0.1) }, true },
    };

    for (const auto& [c, ltcWritten] : limits)
    {
        SCOPED_TRACE (c.what);
        const auto run = runOf (c);
        const auto found = judge (run);
        std::cout << "[ timeline ] " << c.what << ": " << found.text() << ", " << run.fullFrames.size() << " full frames\n";

        EXPECT_EQ (found.ltcOff, 0);
        EXPECT_EQ (found.ltcWrongDirection, 0);

        if (ltcWritten)
            EXPECT_GE (found.ltcRead, framesCrossed (run) - 3.0);
        else
            EXPECT_TRUE (std::all_of (run.ltc.begin() + 2 * c.blockSize, run.ltc.end(), [] (float x)
                                      { return x == 0.0f; }));

        EXPECT_GE (found.packets, framesCrossed (run) - 2.0);
        EXPECT_EQ (found.packetsOff, 0);

        EXPECT_TRUE (std::none_of (run.pieces.begin(), run.pieces.end(), [&c] (const auto& p)
                                   { return p.atMs >= 2000.0 * c.blockSize / c.sampleRate; }));

        for (std::size_t i = 2; i < run.fullFrames.size(); ++i)
            EXPECT_GE (run.fullFrames[i].atMs - run.fullFrames[i - 1].atMs, TimecodeClockCore::fullFrameSpacingMs - 1.0e-6) << i;

        // Several a second, each naming a frame the timeline stands in as it leaves.
        EXPECT_GE ((double) run.fullFrames.size(), c.seconds * std::min (5.0, 25.0 * std::abs (c.speedAt (0.0)) / 2.0));

        for (const auto& full : run.fullFrames)
            if (full.atMs >= 1000.0 * c.blockSize / c.sampleRate)
            {
                const auto start = realFrameOf (full.time, run.fps);
                const auto at = framesAt (run, full.atMs);
                EXPECT_TRUE (at >= start - 0.1 && at <= start + 1.1) << full.atMs;
            }
    }
}

// A count-in: a host that reports 0 until its timeline reaches zero holds every output at
// zero, sending nothing ahead of the timeline; one that reports the positions before zero
// has them go out as 00:00:00:00. From zero on, every output carries the timeline.
TEST (CoreTimeline, ACountInNeverRunsAhead)
{
    for (const auto clampsBelowZero : { true, false })
        for (const auto blockSize : { 256, 512 })
        {
            SCOPED_TRACE (::testing::Message() << (clampsBelowZero ? "reports 0 below zero" : "reports below zero") << ", blocks of " << blockSize);
            TimelineRun run;
            run.blockSize = blockSize;
            run.startSeconds = -2.0;
            run.seconds = 4.0;
            run.clampsBelowZero = clampsBelowZero;
            run.run();

            const auto found = judge (run);
            std::cout << "[ timeline ] count-in, " << (clampsBelowZero ? "0 below zero" : "below zero") << ", " << blockSize << ": " << found.text() << "\n";

            EXPECT_EQ (found.ltcOff, 0);
            EXPECT_EQ (found.packetsOff, 0);
            EXPECT_EQ (found.sequencesOff, 0);
            EXPECT_EQ (found.piecesOutOfOrder, 0);
            EXPECT_GE (found.ltcRead, 48);
            EXPECT_GE (found.packets, 49);

            // Held, nothing goes out between the first block and zero.
            const auto firstBlockMs = 1000.0 * blockSize / run.sampleRate;

            if (clampsBelowZero)
            {
                EXPECT_TRUE (std::none_of (run.frames.begin(), run.frames.end(), [&] (const auto& f)
                                           { return f.atMs > firstBlockMs && f.atMs < 1999.0; }));
                EXPECT_TRUE (std::all_of (run.ltc.begin() + blockSize, run.ltc.begin() + 95000, [] (float x)
                                          { return x == 0.0f; }));
            }
        }
}

// A play or a locate exactly on a frame's start sends that frame first, on Art-Net and as
// MTC's full frame, as LTC starts with it.
TEST (CoreTimeline, APlayOrALocateOnAFrameStartSendsThatFrameFirst)
{
    for (const auto fps : { 1, 3 })
    {
        SCOPED_TRACE (fps);
        TimelineRun run;
        run.fps = (FrameRateIndex) fps;
        run.seconds = 2.0;
        run.startSeconds = 3600.0;
        run.beforeBlock = [] (std::size_t block, double& timelineSamples)
        {
            if (block == 100)
                timelineSamples = 7200.0 * 48000.0;
        };
        run.run();

        const auto expect = [&run] (Timecode time, double fromMs)
        {
            const auto sent = std::find_if (run.frames.begin(), run.frames.end(), [fromMs] (const auto& f)
                                            { return f.atMs >= fromMs; });
            const auto full = std::find_if (run.fullFrames.begin(), run.fullFrames.end(), [fromMs] (const auto& f)
                                            { return f.atMs >= fromMs; });
            ASSERT_NE (sent, run.frames.end());
            ASSERT_NE (full, run.fullFrames.end());
            EXPECT_EQ (sent->time, time);
            EXPECT_LT (sent->atMs - fromMs, 1.0);
            EXPECT_EQ (full->time, time);
        };

        expect ({ 1, 0, 0, 0 }, 0.0);
        expect ({ 2, 0, 0, 0 }, 100 * 512 / 48.0);

        const auto ltc = readWithLibltc (run.ltc, 1920);
        ASSERT_FALSE (ltc.empty());
        EXPECT_EQ (ltc.front().time.hours, 1);
        EXPECT_EQ (ltc.front().time.frame, 0);
    }
}

// What LTC a timeline gets depends on the timeline alone: not on whether the host renders
// offline, and, at a steady pace, not on its block size beyond where the host's positions
// round to whole samples (every frame the same, each starting within a sample or two).
TEST (CoreTimeline, LtcIsTheSameOfflineAndAtAnyBlockSize)
{
    for (const auto speed : { 0.5, -1.0, 1.5 })
    {
        SCOPED_TRACE (speed);
        std::vector<LibltcFrame> reference;

        for (const auto blockSize : { 512, 1, 7, 8192 })
        {
            SCOPED_TRACE (blockSize);
            const auto runAt = [&] (bool offline)
            {
                TimelineRun run;
                run.blockSize = blockSize;
                run.seconds = 3.0;
                run.speedAt = steady (speed);
                run.offline = offline;
                run.run();
                return run.ltc;
            };

            const auto ltc = runAt (false);
            EXPECT_EQ (runAt (true), ltc);

            // From a second in: a start takes its first block at the pace of 1, and the
            // stream is steered onto the timeline within a few frames of the next.
            auto frames = readWithLibltc (ltc, (int) std::lround (1920.0 / std::abs (speed)));
            frames.erase (std::remove_if (frames.begin(), frames.end(), [] (const auto& f)
                                          { return std::min (f.frame.off_start, f.frame.off_end) < 48000; }),
                          frames.end());

            if (reference.empty())
            {
                reference = frames;
                ASSERT_GE (reference.size(), 20u);
                continue;
            }

            ASSERT_EQ (frames.size(), reference.size());
            const auto halfBitSamples = 1920.0 / 160.0 / std::abs (speed);
            auto furthest = 0.0;

            for (std::size_t i = 0; i < frames.size(); ++i)
            {
                EXPECT_EQ (frames[i].time.frame, reference[i].time.frame) << i;
                EXPECT_EQ (frames[i].time.secs, reference[i].time.secs) << i;
                furthest = std::max (furthest, std::abs ((double) frames[i].frame.off_start - (double) reference[i].frame.off_start));
            }

            // libltc places a frame's start to a sample or two itself.
            std::cout << "[ timeline ] speed " << speed << ", blocks of " << blockSize << ": frames start at most " << furthest << " samples from those at 512\n";
            EXPECT_LE (furthest, std::max (2.0, halfBitSamples / 6.0));
        }
    }
}

// A pace that jumps (a speed chosen anew) is one a receiver of quarter frames cannot follow:
// full frames say where the timecode is until the pace has held a tenth of a second, then
// quarter frames go on from a full frame; a ramp keeps them going.
TEST (CoreTimeline, APaceThatJumpsIsToldByFullFramesUntilItHolds)
{
    TimelineRun jump;
    jump.seconds = 4.0;
    jump.speedAt = from (1.0, 2.0, 0.5);
    jump.run();

    const auto piecesBetween = [] (const TimelineRun& run, double fromMs, double toMs)
    { return std::count_if (run.pieces.begin(), run.pieces.end(), [=] (const auto& p)
                            { return p.atMs >= fromMs && p.atMs < toMs; }); };
    const auto fullFramesBetween = [] (const TimelineRun& run, double fromMs, double toMs)
    { return std::count_if (run.fullFrames.begin(), run.fullFrames.end(), [=] (const auto& f)
                            { return f.atMs >= fromMs && f.atMs < toMs; }); };

    EXPECT_GE (piecesBetween (jump, 1000.0, 2000.0), 95);
    EXPECT_EQ (piecesBetween (jump, 2030.0, 2090.0), 0);
    EXPECT_GE (fullFramesBetween (jump, 2000.0, 2150.0), 1);
    EXPECT_GE (piecesBetween (jump, 2300.0, 4000.0), 60);
    EXPECT_EQ (judge (jump).sequencesOff, 0);
    EXPECT_EQ (judge (jump).piecesOutOfOrder, 0);

    // The same change over a second is followed by the pieces throughout.
    TimelineRun ramp;
    ramp.seconds = 4.0;
    ramp.speedAt = [] (double t)
    { return t < 2.0 ? 1.0 : t < 3.0 ? 1.0 - 0.5 * (t - 2.0)
                                     : 0.5; };
    ramp.run();

    EXPECT_EQ (fullFramesBetween (ramp, 100.0, 4000.0), 0);
    EXPECT_EQ (judge (ramp).sequencesOff, 0);
    EXPECT_EQ (judge (ramp).piecesOutOfOrder, 0);
}
