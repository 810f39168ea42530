// The reader plug-in's blocks from input samples to what the outputs do: the clock locked
// where the input's timecode stands, once per lock, relocked at a jump, stopped after the
// freewheel or kept running by Jam, still frames while the input plays backward, nothing
// from input that is no LTC, and a regenerated LTC aligned with the input frame for frame.
#include "core/ReaderEngine.h"
#include "core/TimecodeClock.h"
#include "support/LtcReading.h"
#include "support/LtcTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

using namespace mirelka;

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

/** The clock reading at the block being decided: the input's own time, from 0 ms. */
double readingNowMs = 0;
double readReadingNow() noexcept { return readingNowMs; }

/** One decided block: where it starts, how the input read and what the outputs do. */
struct DecidedBlock
{
    std::size_t firstSample = 0;
    double readingMs = 0;
    ReadingState state = ReadingState::noLtc;
    ClockPlan clock;
    std::optional<TimecodeHandOver::Message> fullFrameCue;
    std::optional<TimecodeHandOver::Message> locate;
};

/** Every block of the input, decided as the reader plug-in decides it; the regenerated LTC
    rendered into `regenerated` when given.
*/
std::vector<DecidedBlock> decideBlocks (const std::vector<float>& input, const ReaderEngineSettings& settings, std::vector<float>* regenerated = nullptr)
{
    ReaderEngine engine;
    LtcEncoder encoder;
    std::vector<DecidedBlock> blocks;

    if (regenerated != nullptr)
        regenerated->assign (input.size(), 0.0f);

    for (std::size_t done = 0; done + blockSize <= input.size(); done += blockSize)
    {
        readingNowMs = 1000.0 * (double) done / sampleRate;
        const auto block = engine.decide ({ input.data() + done, blockSize, sampleRate, false, &readReadingNow }, settings);
        blocks.push_back ({ done, readingNowMs, block.followed.state, block.decisions.clock, block.decisions.fullFrameCue, block.decisions.locate });

        if (regenerated != nullptr)
            encoder.renderLtc (regenerated->data() + done, blockSize, block.decisions.ltc);
    }

    return blocks;
}

ReaderEngineSettings outputsOn()
{
    ReaderEngineSettings settings;
    settings.mtcEnabled = true;
    settings.artNetEnabled = true;
    return settings;
}

/** The timecode the clock's plan gives at a reading, in milliseconds. */
double planPositionMs (const ClockPlan& plan, double readingMs)
{
    return plan.lockPositionMs + (readingMs - plan.lockReadingMs);
}

/** The input's timecode at a sample, in milliseconds, as the engine counts it. */
double inputPositionMs (const Transport& transport, std::size_t sample)
{
    return 1000.0 * (transport.startFrames + (double) sample / transport.samplesPerFrame()) / frameRates[(std::size_t) transport.fps].exactFps;
}

std::set<std::uint64_t> locksOf (const std::vector<DecidedBlock>& blocks)
{
    std::set<std::uint64_t> locks;

    for (const auto& block : blocks)
        if (block.clock.running)
            locks.insert (block.clock.lockId);

    return locks;
}
} // namespace

// At every rate the clock locks once, at the rate read, with the input's timecode at its
// reading (less the delay), and runs on without a second lock; no Locate ever goes out.
TEST (CoreReaderEngine, TheClockRunsWhereTheInputsTimecodeStands)
{
    for (const auto delayMs : { 0, 12 })
    {
        for (FrameRateIndex rate = 0; rate < numFrameRates; ++rate)
        {
            SCOPED_TRACE (::testing::Message() << "rate " << rate << ", delay " << delayMs);
            const Transport transport { sampleRate, rate, 3600.0 * frameRates[(std::size_t) rate].exactFps };
            auto settings = outputsOn();
            settings.delayMs = delayMs;
            const auto blocks = decideBlocks (transport.render (96000), settings);

            EXPECT_EQ (locksOf (blocks).size(), 1u);
            const auto& last = blocks.back();
            ASSERT_TRUE (last.clock.running);
            EXPECT_EQ (last.clock.rateIndex, rate);
            EXPECT_FALSE (last.clock.still);
            EXPECT_NEAR (planPositionMs (last.clock, last.readingMs), inputPositionMs (transport, last.firstSample) - delayMs, 0.1);
            EXPECT_TRUE (std::none_of (blocks.begin(), blocks.end(), [] (const auto& b)
                                       { return b.locate.has_value(); }));
        }
    }
}

// Played off its nominal speed (1.5 % slow or fast: within the speeds whose frame period
// still tells 25 fps from 24), the input moves away from the clock, which runs at the
// nominal rate: the clock locks anew each time they are a frame apart, so that it never
// stands more than a frame from the input's timecode.
TEST (CoreReaderEngine, OffSpeedInputRelocksWithinAFrame)
{
    for (const auto speed : { 0.985, 1.015 })
    {
        SCOPED_TRACE (::testing::Message() << "speed " << speed);
        // Rendered at a sample rate that plays at this speed when read at 48 kHz.
        const Transport transport { sampleRate / speed, 1, 90000.0 };
        const auto blocks = decideBlocks (transport.render (6 * 48000), outputsOn());

        // 6 s at 1.5 % off drift 2.25 frames from the first lock.
        const auto locks = locksOf (blocks).size();
        EXPECT_GE (locks, 3u);
        EXPECT_LE (locks, 4u);

        for (const auto& block : blocks)
        {
            if (block.clock.running)
            {
                EXPECT_EQ (block.clock.rateIndex, 1);
                ASSERT_LE (std::abs (planPositionMs (block.clock, block.readingMs) - inputPositionMs (transport, block.firstSample)), 42.0) << "block at " << block.firstSample;
            }
        }
    }
}

// A locate at the source relocks the clock once, at the new place; a dropout longer than
// the freewheel stops it, until the input returns and locks it anew; with Jam the first lock
// runs on through the dropout and the input's return at the same place takes it up again.
TEST (CoreReaderEngine, JumpsRelockAndDropoutsStopOrJam)
{
    const Transport first { sampleRate, 1, 90000.0 };
    const Transport jumped { sampleRate, 1, 180000.0 };
    auto input = first.render (48000);
    const auto after = jumped.render (48000);
    input.insert (input.end(), after.begin(), after.end());

    const auto jumping = decideBlocks (input, outputsOn());
    EXPECT_EQ (locksOf (jumping).size(), 2u);
    const auto& last = jumping.back();
    EXPECT_NEAR (planPositionMs (last.clock, last.readingMs), 7200000.0 + 1000.0 * (double) (last.firstSample - 48000) / sampleRate, 0.1);

    auto dropout = first.render (48000 * 3);
    std::fill (dropout.begin() + 48000, dropout.begin() + 96000, 0.0f);
    const auto blockAt = [] (const std::vector<DecidedBlock>& blocks, double seconds) -> const DecidedBlock&
    { return blocks[(std::size_t) (seconds * sampleRate / blockSize)]; };

    const auto stopping = decideBlocks (dropout, outputsOn());
    EXPECT_TRUE (blockAt (stopping, 1.2).clock.running) << "the freewheel runs on";
    EXPECT_FALSE (blockAt (stopping, 1.6).clock.running);
    EXPECT_TRUE (blockAt (stopping, 2.5).clock.running);
    EXPECT_EQ (locksOf (stopping).size(), 2u);

    auto jam = outputsOn();
    jam.follow.jam = true;
    const auto jamming = decideBlocks (dropout, jam);
    EXPECT_EQ (blockAt (jamming, 1.6).state, ReadingState::jammed);
    EXPECT_TRUE (blockAt (jamming, 1.6).clock.running);
    EXPECT_EQ (locksOf (jamming).size(), 1u);
}

// Played backward, the outputs stand still on each frame the input passes, falling, with
// its MTC full frame; the clock does not play.
TEST (CoreReaderEngine, BackwardInputGoesOutFrameByFrame)
{
    const Transport transport { sampleRate, 1, 90000.0 };
    auto input = transport.render (48000);
    std::reverse (input.begin(), input.end());

    const auto blocks = decideBlocks (input, outputsOn());
    std::vector<int> cued;

    for (const auto& block : blocks)
    {
        if (block.state == ReadingState::noLtc)
            continue;

        EXPECT_TRUE (block.clock.still);

        if (block.fullFrameCue.has_value())
            cued.push_back (timecodeToLabel (block.fullFrameCue->time, 1));
    }

    ASSERT_GE (cued.size(), 15u);

    for (std::size_t i = 1; i < cued.size(); ++i)
        EXPECT_EQ (cued[i], cued[i - 1] - 1) << "cue " << i;

    // The last block's still frame is the one the input passes there.
    EXPECT_EQ (blocks.back().clock.stillLabel, 90000 + (48000 - (int) blocks.back().firstSample) / 1920);
}

// Silence and noise never run the outputs nor cue a frame.
TEST (CoreReaderEngine, InputThatIsNoLtcSendsNothing)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> input (96000, 0.0f);
    std::generate (input.begin() + 48000, input.end(), [&]
                   { return noise (random); });

    for (const auto& block : decideBlocks (input, outputsOn()))
    {
        EXPECT_EQ (block.state, ReadingState::noLtc);
        EXPECT_FALSE (block.clock.running);
        EXPECT_FALSE (block.fullFrameCue.has_value());
    }
}

// LTC that is damaged or changes: bits read wrongly (a frame's label off by one, at five
// frames), LTC clipped hard, and a source that changes its rate. Only the rate change
// relocks the clock; at every block after a lock the clock stands where the input's true
// timecode does: no wrong frame ever goes out.
TEST (CoreReaderEngine, DamagedOrChangingLtcNeverSendsAWrongFrame)
{
    const Transport at25 { sampleRate, 1, 90000.0 };
    const Transport at30 { sampleRate, 3, 216000.0 };
    const auto cellSamples = at25.samplesPerFrame() / 80.0;

    // Bit 1 of a frame's units, read as its opposite: from the middle of its cell on, the
    // signal is inverted, so that the cell gains a transition and every later cell keeps its own.
    auto wrongBits = at25.render (3 * 48000);

    for (const auto frame : { 10, 17, 30, 41, 55 })
    {
        const auto from = (std::size_t) ((frame * 80 + 1.5) * cellSamples);
        std::transform (wrongBits.begin() + (std::ptrdiff_t) from, wrongBits.end(), wrongBits.begin() + (std::ptrdiff_t) from, [] (float v)
                        { return -v; });
    }

    // The damage is real: frames are read whose labels do not follow the frame before.
    const auto read = readLtcFrames (wrongBits, sampleRate);
    const auto outOfStep = std::count_if (read.begin() + 1, read.end(), [&read] (const auto& frame)
                                          { return timecodeToLabel (frame.time, 1) != timecodeToLabel ((&frame - 1)->time, 1) + 1; });
    ASSERT_GE (outOfStep, 5);

    auto clipped = at25.render (3 * 48000);
    std::transform (clipped.begin(), clipped.end(), clipped.begin(), [] (float v)
                    { return std::clamp (8.0f * v, -1.0f, 1.0f); });

    auto rateChange = at25.render (72000);
    const auto after = at30.render (72000);
    rateChange.insert (rateChange.end(), after.begin(), after.end());

    const struct
    {
        const char* name;
        const std::vector<float>& input;
        std::size_t locks;
    } cases[] = {
        { "bits read wrongly", wrongBits, 1 },
        { "clipped", clipped, 1 },
        { "a rate change", rateChange, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto blocks = decideBlocks (c.input, outputsOn());
        EXPECT_EQ (locksOf (blocks).size(), c.locks);
        const auto changeSample = c.locks == 2 ? (std::size_t) 72000 : c.input.size();

        for (const auto& block : blocks)
        {
            if (! block.clock.running)
                continue;

            // The new rate is locked on its third frame; the blocks between stand on the old lock.
            const auto beforeChange = block.firstSample + blockSize <= changeSample;
            const auto afterChange = block.firstSample >= changeSample + 4 * 1600;

            if (beforeChange)
            {
                ASSERT_NEAR (planPositionMs (block.clock, block.readingMs), inputPositionMs (at25, block.firstSample), 0.1) << "block at " << block.firstSample;
            }
            else if (afterChange)
            {
                ASSERT_NEAR (planPositionMs (block.clock, block.readingMs), inputPositionMs (at30, block.firstSample - changeSample), 0.1) << "block at " << block.firstSample;
            }
        }
    }
}

// Regenerated, the output carries the input's frames with the input's user bits, each one
// starting where the input's does, within a sample, at every rate.
TEST (CoreReaderEngine, RegeneratedLtcIsAlignedWithTheInput)
{
    for (FrameRateIndex rate = 0; rate < numFrameRates; ++rate)
    {
        SCOPED_TRACE (::testing::Message() << "rate " << rate);
        Transport transport { sampleRate, rate, 3600.0 * frameRates[(std::size_t) rate].exactFps + 0.3 };
        transport.userBits = *readUserBits ("0A1B2C3D").bits;
        const auto input = transport.render (96000);

        auto settings = outputsOn();
        settings.regenerate = true;
        std::vector<float> output;
        decideBlocks (input, settings, &output);

        const auto read = transport.decode (input);
        const auto regenerated = transport.decode (output);
        ASSERT_GE (regenerated.size(), 40u);
        std::size_t matched = 0;

        for (const auto& frame : regenerated)
        {
            const auto same = std::find_if (read.begin(), read.end(), [&] (const auto& in)
                                            { return in.hours == frame.hours && in.minutes == frame.minutes && in.seconds == frame.seconds && in.frames == frame.frames; });
            ASSERT_NE (same, read.end()) << "a frame the input does not hold";
            EXPECT_NEAR ((double) frame.startSample, (double) same->startSample, 1.0);
            EXPECT_EQ (frame.userGroup (1), same->userGroup (1));
            ++matched;
        }

        EXPECT_GE (matched + 4, read.size()) << "frames from the lock on";
    }
}
