// The reader plug-in's blocks from input samples to what the outputs do: the clock locked
// where the input's timecode stands, once per lock, relocked at a jump, stopped after the
// freewheel or kept running by Jam, still frames while the input plays backward, nothing
// from input that is no LTC, and a regenerated LTC aligned with the input frame for frame.
#include "core/clock/TimecodeClock.h"
#include "core/engine/AudioClockReading.h"
#include "core/engine/ReaderEngine.h"
#include "support/LtcReading.h"
#include "support/LtcTransport.h"
#include "support/TimecodeText.h"
#include "support/Varispeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <tuple>

using namespace mirelka;

namespace
{
constexpr std::size_t defaultBlockSize = 512;
constexpr double sampleRate = 48000.0;

/** The clock reading at the block being decided: the input's own time, from 0 ms. */
double readingNowMs = 0;
double readReadingNow() noexcept { return readingNowMs; }

/** One decided part of a block: where it starts, how the input read and what the outputs do. */
struct DecidedBlock
{
    std::size_t firstSample = 0;
    double readingMs = 0;
    ReadingState state = ReadingState::noLtc;
    ClockPlan clock;
    std::optional<TimecodeHandOver::Message> fullFrameCue;
    std::optional<TimecodeHandOver::Message> locate;
};

/** How long after its audio arrived a host processes a block: given the block's index, and
    when its audio arrived and the block before it was processed, in milliseconds, when it
    is processed. None: as its audio arrives.
*/
using Processing = std::function<double (std::size_t block, double arrivalMs, double previousMs)>;

/** Every part of every block of the input, decided as the reader plug-in decides it; the
    regenerated LTC rendered into `regenerated` when given. Offline, the clock is read never.
*/
std::vector<DecidedBlock> decideBlocks (const std::vector<float>& input, const ReaderEngineSettings& settings, std::vector<float>* regenerated = nullptr, std::size_t blockSize = defaultBlockSize, const Processing& processing = nullptr, bool offline = false)
{
    ReaderEngine engine;
    LtcEncoder encoder;
    std::vector<DecidedBlock> blocks;

    if (regenerated != nullptr)
        regenerated->assign (input.size(), 0.0f);

    for (std::size_t done = 0, block = 0; done + blockSize <= input.size(); done += blockSize, ++block)
    {
        const auto arrivalMs = 1000.0 * (double) done / sampleRate;
        const auto previousMs = readingNowMs;
        readingNowMs = processing != nullptr ? processing (block, arrivalMs, block == 0 ? 0.0 : previousMs) : arrivalMs;
        engine.decide ({ input.data() + done, (int) blockSize, sampleRate, offline, offline ? nullptr : &readReadingNow }, settings, [&] (const ReaderPart& part)
                       {
                           const auto firstSample = done + (std::size_t) part.firstSample;
                           const auto& decisions = part.decisions;
                           blocks.push_back ({ firstSample, readingNowMs + 1000.0 * part.firstSample / sampleRate, part.followed.state, decisions.clock, decisions.fullFrameCue, decisions.locate });

                           if (regenerated != nullptr)
                               encoder.renderLtc (regenerated->data() + firstSample, part.numSamples, decisions.ltc); });
    }

    return blocks;
}

/** The decided part that holds a sample. */
const DecidedBlock& partAt (const std::vector<DecidedBlock>& parts, std::size_t sample)
{
    return *std::prev (std::upper_bound (parts.begin(), parts.end(), sample, [] (std::size_t at, const DecidedBlock& part)
                                         { return at < part.firstSample; }));
}

ReaderEngineSettings outputsOn()
{
    ReaderEngineSettings settings;
    settings.clockOutputsOn = settings.mtcOn = true;
    return settings;
}

/** The timecode the clock's plan gives at a reading, in milliseconds. */
double planPositionMs (const ClockPlan& plan, double readingMs)
{
    return plan.lockPositionMs + plan.speed * (readingMs - plan.lockReadingMs);
}

/** The input's timecode at a sample, in milliseconds, as the engine counts it. */
double inputPositionMs (const Transport& transport, std::size_t sample)
{
    return 1000.0 * (transport.startFrames + (double) sample / transport.samplesPerFrame()) / frameRates[(std::size_t) transport.fps].exactFps;
}

/** A frame the clock emitted: its label at its rate's numbering, when, and at which rate. */
struct ClockFrame
{
    double readingMs = 0;
    int label = 0;
    FrameRateIndex rate = 0;
};

/** Runs the clock on the blocks' plans as the clock thread does, each taken up as its block
    is decided, ticking every quarter of a millisecond until endMs: the frames that MTC and
    Art-Net carry, and when.
*/
std::vector<ClockFrame> clockFramesOf (const std::vector<DecidedBlock>& blocks, double endMs)
{
    struct Recorder final : ClockOutputs
    {
        void frame (const Timecode& time, FrameRateIndex rate) override { frames.push_back ({ nowMs, timecodeToLabel (time, nominalFps (rate)), rate }); }
        void fullFrame (const Timecode&, FrameRateIndex) override {}
        void quarterFrame (int, int) override {}

        double nowMs = 0;
        std::vector<ClockFrame> frames;
    } recorder;

    TimecodeClockCore core;
    ClockPlan taken;

    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
        const auto& plan = blocks[i].clock;

        if (plan.running && (! taken.running || plan.lockId != taken.lockId))
            core.lock (plan.lockPositionMs, plan.lockReadingMs, plan.speed);
        else if (plan.running && ! (plan == taken))
            core.steer (plan.lockPositionMs, plan.lockReadingMs, plan.speed);

        taken = plan;
        core.setStill (plan.still ? std::optional<int> (plan.stillLabel) : std::nullopt);
        const auto untilMs = i + 1 < blocks.size() ? blocks[i + 1].readingMs : endMs;

        for (recorder.nowMs = blocks[i].readingMs; taken.running && recorder.nowMs < untilMs; recorder.nowMs += 0.25)
            core.tick (recorder.nowMs, taken.rateIndex, recorder);
    }

    return recorder.frames;
}

/** Checks that each frame the clock emitted is the one the input enters there: the label
    the input has 2 ms on (framesAt gives its real frames at a time in milliseconds), as the
    clock may leave up to 2 ms early, following a change of pace a little behind; and that
    each follows the one before by step.
*/
void expectEachFrameAsTheInputEntersIt (const std::vector<ClockFrame>& frames, const std::function<double (double)>& framesAt, int step)
{
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        const auto& frame = frames[i];
        ASSERT_EQ (frame.label, (int) std::floor (framesAt (frame.readingMs + 2.0))) << "frame " << i << " at " << frame.readingMs << " ms, where the input has " << (int) std::floor (framesAt (frame.readingMs));

        if (i > 0)
        {
            ASSERT_EQ (frame.label, frames[i - 1].label + step) << "frame " << i;
        }
    }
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
            settings.mtcArtnetDelayMs = delayMs;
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

// Played off its nominal speed, steadily or changing, from 0.8 to 1.2 times, or at its own
// speed under mains hum or rumble, every output runs at the input's pace from one lock on:
// the rate read is 25 fps from the lock on, every frame the clock emits (MTC's and Art-Net's)
// carries the label the input has at that moment, one after the other, and every regenerated
// frame starts with the input's frame of the same label: within two samples at a steady
// speed, as at the nominal one, and within 0.04 of a frame through a ramp (whose frame
// period the lock reads over its last frames, a little behind).
TEST (CoreReaderEngine, OffSpeedOrHummingInputIsFollowedOnEveryOutput)
{
    const Transport transport { sampleRate, 1, 89990.0 };
    const auto render = transport.render ((std::size_t) (12.0 * sampleRate));

    const auto ramp = [] (double seconds)
    {
        // 1.0 for a second, down to 0.9 over two, 0.9 for one, back up over two.
        const auto t = std::clamp (seconds - 1.0, 0.0, 5.0);
        return t < 2.0 ? 1.0 - 0.05 * t : (t < 3.0 ? 0.9 : 0.9 + 0.05 * (t - 3.0));
    };

    struct Case
    {
        std::string name;
        std::function<double (double)> speedAt;
        double humHz = 0, humAboveLtcDb = 0; ///< a sine under the LTC, relative to its peak
        bool ramps = false; ///< the speed changes all the time: the frame period read lags it
    };

    std::vector<Case> cases;
    const auto steady = [] (double speed)
    { return [speed] (double)
      { return speed; }; };

    // At 1.2 times 25 fps has 30 fps's frame period, which locks at 30 until the numbers
    // tell (CoreLtcLock): 1.18 is as far as the period alone never misleads.
    for (const auto speed : { 0.8, 0.9, 0.97, 0.999, 1.001, 1.03, 1.1, 1.18 })
        cases.push_back ({ "steady at " + std::to_string (speed), steady (speed) });

    cases.push_back ({ "a ramp from 1.0 to 0.9 and back", ramp, 0.0, 0.0, true });

    for (const auto hz : { 50.0, 60.0 })
        for (const auto db : { 0.0, 6.0 })
            cases.push_back ({ "hum", steady (1.0), hz, db });

    cases.push_back ({ "rumble", steady (1.0), 8.0, 12.0 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.name << ", " << c.humHz << " Hz at " << c.humAboveLtcDb << " dB");
        auto play = VarispeedPlay::of (render, (std::size_t) (7.0 * sampleRate), sampleRate, c.speedAt);
        const auto humPeak = LtcLevel::amplitudeOf (transport.signal.levelDbfs) * std::pow (10.0, c.humAboveLtcDb / 20.0);

        for (std::size_t i = 0; i < play.samples.size() && c.humHz > 0.0; ++i)
            play.samples[i] += (float) (humPeak * std::sin (2.0 * 3.141592653589793 * c.humHz * (double) i / sampleRate));

        const auto framesAt = [&] (double ms)
        {
            const auto sample = std::clamp ((std::size_t) (ms * sampleRate / 1000.0), (std::size_t) 0, play.samples.size() - 1);
            return transport.startFrames + play.renderPositions[sample] / transport.samplesPerFrame();
        };

        auto settings = outputsOn();
        settings.regenerate = true;
        std::vector<float> regenerated;
        const auto blocks = decideBlocks (play.samples, settings, &regenerated);
        EXPECT_EQ (locksOf (blocks).size(), 1u);

        for (const auto& block : blocks)
            if (block.clock.running)
            {
                ASSERT_EQ (block.clock.rateIndex, 1) << "block at " << block.firstSample;
            }

        const auto frames = clockFramesOf (blocks, 1000.0 * (double) play.samples.size() / sampleRate);
        ASSERT_GE (frames.size(), 100u);

        expectEachFrameAsTheInputEntersIt (frames, framesAt, 1);

        const auto read = readLtcFrames (play.samples, sampleRate);
        const auto regeneratedRead = readLtcFrames (regenerated, sampleRate);
        ASSERT_GE (regeneratedRead.size() + 40, read.size()) << "from the lock on, within a second";

        for (const auto& frame : regeneratedRead)
        {
            const auto same = std::find_if (read.begin(), read.end(), [&] (const auto& in)
                                            { return in.time == frame.time; });
            ASSERT_NE (same, read.end()) << "a label the input does not hold";
            EXPECT_NEAR (frame.startSample, same->startSample, c.ramps ? 0.04 * same->lengthSamples : 2.0);
        }
    }
}

// A host that processes blocks late, as a busy machine or the plug-ins before this one make
// it: a stall every so often holds a block back up to 30 ms, and those behind it follow in
// quick succession, each a millisecond after the last, until they catch up. The blocks'
// audio still arrives on time, so MTC and Art-Net still leave as each frame begins in the
// input, within a millisecond, rather than as late as the blocks are processed.
TEST (CoreReaderEngine, BlocksProcessedLateMoveNoOutput)
{
    const Transport transport { sampleRate, 1, 90000.0 };
    const auto input = transport.render ((std::size_t) (6.0 * sampleRate));

    const auto stalling = [] (std::size_t block, double arrivalMs, double previousMs)
    {
        const auto stallMs = block % 5 == 2 ? 5.0 + (double) (block * 37 % 26) : 0.0;
        return std::max (arrivalMs, previousMs + 1.0) + stallMs;
    };

    const auto blocks = decideBlocks (input, outputsOn(), nullptr, defaultBlockSize, stalling);
    EXPECT_EQ (locksOf (blocks).size(), 1u);

    auto lateBlocksMs = 0.0;

    for (const auto& block : blocks)
        lateBlocksMs += block.readingMs - 1000.0 * (double) block.firstSample / sampleRate;

    ASSERT_GT (lateBlocksMs / (double) blocks.size(), 4.0) << "the blocks' mean lateness";

    // From a second after the lock on, when the clock has found the blocks that came soonest.
    const auto frames = clockFramesOf (blocks, 6000.0);
    ASSERT_GE (frames.size(), 100u);
    std::vector<double> latenessMs;

    for (const auto& frame : frames)
        if (frame.readingMs > 2000.0)
            latenessMs.push_back (frame.readingMs - 40.0 * (frame.label - 90000));

    ASSERT_GE (latenessMs.size(), 90u);

    for (std::size_t i = 0; i < latenessMs.size(); ++i)
        EXPECT_NEAR (latenessMs[i], 0.0, 1.0) << "frame " << i << " after the second second";
}

// The arrival of a block's audio: the earliest offset between readings and the audio's
// own time, creeping up a millisecond a second; a host that stopped calling for longer than
// a quarter of a second starts it afresh.
TEST (CoreReaderEngine, ABlocksArrivalIsTheEarliestOffsetOfItsAudio)
{
    AudioClockReading arrival;
    const auto block = [&] (double readingMs)
    {
        const auto arrivedMs = arrival.arrivalOf (readingMs);
        arrival.blockPassed (480, 48000.0); // 10 ms
        return arrivedMs;
    };

    EXPECT_DOUBLE_EQ (block (1000.0), 1000.0);
    EXPECT_DOUBLE_EQ (block (1030.0), 1010.01) << "20 ms late: the first's offset, crept by 10 us";
    EXPECT_DOUBLE_EQ (block (1019.0), 1019.0) << "a millisecond sooner than the first";
    EXPECT_DOUBLE_EQ (block (1040.0), 1029.01) << "late again";

    for (int i = 0; i < 100; ++i)
        block (1055.0 + 10.0 * i); // a second of blocks 16 ms behind the earliest
    EXPECT_NEAR (block (2055.0), 2040.02, 1.0e-9) << "the offset of 999 ms crept up by a millisecond in that second";

    EXPECT_DOUBLE_EQ (block (2400.0), 2400.0) << "after the host stopped calling";
}

// A locate at the source relocks the clock once, at the new place; a dropout longer than
// the freewheel stops it, until the input returns and locks it anew; with Jam the first lock
// runs on through the dropout and the input's return at the same place takes it up again.
TEST (CoreReaderEngine, JumpsRelockAndDropoutsStopOrJam)
{
    const Transport first { sampleRate, 1, 89997.0 };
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
    { return partAt (blocks, (std::size_t) (seconds * sampleRate)); };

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

    // The regenerated LTC goes on after a relock, at the new place and after the dropout,
    // frame after frame from the lock on (a second each: 25 frames, less the lock's).
    auto regenerating = outputsOn();
    regenerating.regenerate = true;

    for (const auto& [what, played, from, firstLabel] : { std::tuple { "after the jump", &input, 48000.0, 180000 }, std::tuple { "after the dropout", &dropout, 96000.0, 90047 } })
    {
        SCOPED_TRACE (what);
        std::vector<float> regenerated;
        decideBlocks (*played, regenerating, &regenerated);
        std::vector<int> labels;

        for (const auto& frame : readLtcFrames (regenerated, sampleRate))
            if (frame.startSample >= from && frame.startSample < from + sampleRate)
                labels.push_back (timecodeToLabel (frame.time, 25));

        ASSERT_GE (labels.size(), 20u);
        EXPECT_GE (labels.front(), firstLabel);
        EXPECT_LE (labels.front(), firstLabel + 5);

        for (std::size_t i = 1; i < labels.size(); ++i)
            EXPECT_EQ (labels[i], labels[i - 1] + 1) << i;
    }
}

// The source changes its rate (at its nominal speed) or jumps, at several block sizes: no
// output ever carries a label the input never had, nor starts a frame of the old rate or
// place once the change's first frame is read; the new rate, with its drop-frame flag, goes
// out from then on every output.
TEST (CoreReaderEngine, ARateChangeOrAJumpSendsNoLabelTheInputNeverHad)
{
    struct Segment
    {
        FrameRateIndex rate;
        double startFrames; ///< real frames since 00:00:00:00
    };

    struct Case
    {
        const char* name;
        Segment before, after;
    };

    const Case cases[] = {
        { "24 to 25 fps", { 0, 86397.0 }, { 1, 90125.0 } },
        { "25 to 24 fps", { 1, 89997.0 }, { 0, 86500.0 } },
        { "25 to 30 fps", { 1, 89997.0 }, { 3, 108300.0 } },
        { "30 to 25 fps", { 3, 107997.0 }, { 1, 90125.0 } },
        { "30 to 29.97 fps drop-frame", { 3, 107997.0 }, { 2, 107892.0 } },
        { "29.97 fps drop-frame to 30", { 2, 107892.0 }, { 3, 108300.0 } },
        { "25 to 29.97 fps", { 1, 89997.0 }, { 5, 108300.0 } },
        { "a jump at 25 fps", { 1, 89997.0 }, { 1, 180000.0 } },
    };

    for (const auto& c : cases)
    {
        const Transport before { sampleRate, c.before.rate, c.before.startFrames };
        const Transport after { sampleRate, c.after.rate, c.after.startFrames };

        // At the end of a frame, as a source that jumps starts a frame anew: a frame cut
        // short would be read by no one, and the first word of the new place would come a
        // frame later.
        const auto changeSample = (std::size_t) (std::floor (72000.0 / before.samplesPerFrame()) * before.samplesPerFrame());
        auto input = before.render (changeSample);
        const auto rest = after.render (changeSample);
        input.insert (input.end(), rest.begin(), rest.end());

        // The label a segment carries at a time, as text, with its rate.
        const auto labelAt = [] (const Transport& segment, double ms, std::size_t firstSample)
        {
            const auto frames = segment.startFrames + (ms * sampleRate / 1000.0 - (double) firstSample) / segment.samplesPerFrame();
            const auto count = (int) std::floor (frames);
            const auto label = frameRates[(std::size_t) segment.fps].dropFrame ? toDropFrameLabel (count) : count;
            return std::pair { timecodeText (labelToTimecode (label, segment.fps)), segment.fps };
        };

        const auto changeMs = 1000.0 * (double) changeSample / sampleRate;
        // The change's first frame is read a few samples after it ends.
        const auto changeReadSample = (double) changeSample + after.samplesPerFrame() + 8.0;
        const auto changeReadMs = 1000.0 * changeReadSample / sampleRate;

        for (const auto blockSamples : { 1, 64, 512, 4096 })
        {
            SCOPED_TRACE (::testing::Message() << c.name << ", blocks of " << blockSamples);
            auto settings = outputsOn();
            settings.regenerate = true;
            std::vector<float> regenerated;
            const auto blocks = decideBlocks (input, settings, &regenerated, blockSamples);
            int oldFrames = 0, newFrames = 0;

            for (const auto& frame : clockFramesOf (blocks, 1000.0 * (double) input.size() / sampleRate))
            {
                // The frame it enters: what the input has 2 ms on, as the clock may leave up
                // to 2 ms early.
                const auto sent = std::pair { timecodeText (labelToTimecode (frame.label, frame.rate)), frame.rate };
                const auto atMs = frame.readingMs + 2.0;

                if (sent == (atMs < changeMs ? labelAt (before, atMs, 0) : labelAt (after, atMs, changeSample)))
                {
                    newFrames += frame.readingMs >= changeReadMs ? 1 : 0;
                    continue;
                }

                ASSERT_TRUE (atMs >= changeMs && sent == labelAt (before, atMs, 0)) << sent.first << " at rate " << sent.second << ", " << frame.readingMs << " ms: a label the input never had";
                oldFrames += frame.readingMs >= changeReadMs ? 1 : 0;
            }

            EXPECT_EQ (oldFrames, 0) << "frames of the old rate or place once the change was read";
            // The new place's frames go out, but for those its lock takes (1.5 s of them).
            // Every frame of the new place that begins once the change was read goes out
            // (but the one a jump holds for).
            const auto newPlaceFrames = std::floor (((double) input.size() - changeReadSample) / after.samplesPerFrame());
            const auto heldFor = c.before.rate == c.after.rate ? 1.0 : 0.0;
            EXPECT_GE (newFrames, newPlaceFrames - heldFor);

            const auto read = readLtcFrames (input, sampleRate);
            int oldRegenerated = 0, newRegenerated = 0;

            for (const auto& frame : readLtcFrames (regenerated, sampleRate))
            {
                const auto same = std::find_if (read.begin(), read.end(), [&] (const auto& in)
                                                { return in.time == frame.time && in.dropFrame == frame.dropFrame && std::abs (in.startSample - frame.startSample) < 0.1 * in.lengthSamples; });

                if (same != read.end())
                {
                    newRegenerated += frame.startSample >= changeReadSample - 8.0 ? 1 : 0;
                    continue;
                }

                // A frame begun before the change was read is one the input had too.
                const auto old = labelAt (before, 1000.0 * (frame.startSample + 1.0) / sampleRate, 0);
                ASSERT_EQ (timecodeText (frame.time), old.first) << "regenerated at " << frame.startSample << ": a label the input never had";
                oldRegenerated += frame.startSample >= changeReadSample ? 1 : 0;
            }

            EXPECT_EQ (oldRegenerated, 0) << "regenerated frames of the old rate or place once the change was read";
            // The blocks end with the last whole one, and the frame they cut is read by no one.
            const auto processedEnd = (double) (input.size() / (std::size_t) blockSamples * (std::size_t) blockSamples);
            const auto newPlaceFramesRendered = std::floor ((processedEnd - changeReadSample) / after.samplesPerFrame()) - 1.0;
            EXPECT_GE (newRegenerated, newPlaceFramesRendered - heldFor);
        }
    }
}

// Played backward, at its speed or off it: each frame the input passes goes out as it
// enters it, falling, Art-Net's from the clock running back at the input's pace, MTC's as a
// full frame; the clock sends no quarter frames.
TEST (CoreReaderEngine, BackwardInputGoesOutFrameByFrame)
{
    // Two seconds from 00:59:59:15 and a bit, played from their end: the turn of a second
    // tells the rate at the sixteenth frame.
    const Transport transport { sampleRate, 1, 89990.4 };
    const auto render = transport.render (120000);

    for (const auto speed : { 1.0, 0.97 })
    {
        SCOPED_TRACE (::testing::Message() << "speed " << speed);
        auto play = VarispeedPlay::of (render, (std::size_t) (2.0 * sampleRate), sampleRate, [speed] (double)
                                       { return speed; });
        std::reverse (play.samples.begin(), play.samples.end());
        std::reverse (play.renderPositions.begin(), play.renderPositions.end());
        const auto framesAt = [&] (double ms)
        {
            const auto sample = std::clamp ((std::size_t) (ms * sampleRate / 1000.0), (std::size_t) 0, play.samples.size() - 1);
            return transport.startFrames + play.renderPositions[sample] / transport.samplesPerFrame();
        };

        const auto blocks = decideBlocks (play.samples, outputsOn());
        std::vector<int> cued;

        for (const auto& block : blocks)
        {
            if (block.state == ReadingState::noLtc)
                continue;

            EXPECT_FALSE (block.clock.quarterFramesWanted);

            if (! block.fullFrameCue.has_value())
                continue;

            // Each cue names a frame the input passes through in its block.
            const auto label = timecodeToLabel (block.fullFrameCue->time, 25);
            const auto startMs = 1000.0 * (double) block.firstSample / sampleRate;
            const auto endMs = startMs + 1000.0 * (double) defaultBlockSize / sampleRate;
            EXPECT_GE (label, (int) std::floor (framesAt (endMs))) << "cue at " << startMs << " ms";
            EXPECT_LE (label, (int) std::floor (framesAt (startMs))) << "cue at " << startMs << " ms";
            cued.push_back (label);
        }

        ASSERT_GE (cued.size(), 15u);

        for (std::size_t i = 1; i < cued.size(); ++i)
            EXPECT_EQ (cued[i], cued[i - 1] - 1) << "cue " << i;

        const auto frames = clockFramesOf (blocks, 1000.0 * (double) play.samples.size() / sampleRate);
        ASSERT_GE (frames.size(), 15u);

        expectEachFrameAsTheInputEntersIt (frames, framesAt, -1);

        // Regenerated, each frame the input passes goes out while it passes, without a
        // frame's lag, up to where the input's last whole frame ends (the freewheel after it
        // runs on).
        auto settings = outputsOn();
        settings.regenerate = true;
        std::vector<float> regenerated;
        decideBlocks (play.samples, settings, &regenerated);
        const auto read = readLtcFrames (play.samples, sampleRate);
        const auto sent = readLtcFrames (regenerated, sampleRate);
        ASSERT_GE (sent.size(), 25u);

        for (const auto& frame : sent)
        {
            if (frame.startSample + 1.0 >= read.back().startSample + read.back().lengthSamples)
                continue;

            const auto same = std::find_if (read.begin(), read.end(), [&] (const auto& in)
                                            { return in.time == frame.time; });
            ASSERT_NE (same, read.end()) << "a label the input does not hold: " << timecodeText (frame.time) << " at " << frame.startSample;
            EXPECT_FALSE (frame.backward);
            EXPECT_NEAR (frame.startSample, same->startSample, 0.1 * same->lengthSamples);
        }
    }
}

// What the reader writes into its output depends on the input's samples alone: rendered
// offline, with a clock that reads nothing, the regenerated LTC is the same, sample for
// sample, as played in real time, at nominal speed, off it and backward.
TEST (CoreReaderEngine, OfflineRendersTheSameAsRealTime)
{
    const Transport transport { sampleRate, 1, 89990.0 };
    const auto render = transport.render ((std::size_t) (12.0 * sampleRate));
    std::vector<std::pair<std::string, std::vector<float>>> inputs;

    for (const auto speed : { 1.0, 0.97, 1.1 })
        inputs.emplace_back ("speed " + std::to_string (speed), VarispeedPlay::of (render, (std::size_t) (8.0 * sampleRate), sampleRate, [speed] (double)
                                                                                   { return speed; })
                                                                    .samples);

    inputs.emplace_back ("backward", std::vector<float> (render.rbegin(), render.rend()));

    for (const auto& [name, samples] : inputs)
    {
        SCOPED_TRACE (name);
        const auto play = VarispeedPlay { samples, {} };
        auto settings = outputsOn();
        settings.regenerate = true;

        std::vector<float> realTime;
        decideBlocks (play.samples, settings, &realTime);

        std::vector<float> offline;
        decideBlocks (play.samples, settings, &offline, defaultBlockSize, nullptr, true);

        ASSERT_GE (readLtcFrames (offline, sampleRate).size(), 150u);
        EXPECT_TRUE (offline == realTime);
    }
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
// frames), LTC with SMPTE's edges clipped hard, and a source that changes its rate. The
// clock relocks at the rate change, and after each frame read wrongly, which holds the
// outputs for a frame; at every block after a lock the clock stands where the input's true
// timecode does: no wrong frame ever goes out.
TEST (CoreReaderEngine, DamagedOrChangingLtcNeverSendsAWrongFrame)
{
    const Transport at25 { sampleRate, 1, 89997.0 };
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

    // SMPTE's edges at full scale driven 18 dB into clipping: the ramps cut to steep flanks
    // (a square wave clipped would be the same square wave again).
    auto shaped = at25;
    shaped.signal = { 0.0, true };
    auto clipped = shaped.render (3 * 48000);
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
        { "bits read wrongly", wrongBits, 6 }, // each holds the outputs for a frame, then they lock anew
        { "clipped", clipped, 1 },
        { "a rate change", rateChange, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto blocks = decideBlocks (c.input, outputsOn());
        EXPECT_EQ (locksOf (blocks).size(), c.locks);
        const auto changeSample = &c.input == &rateChange ? (std::size_t) 72000 : c.input.size();

        for (const auto& block : blocks)
        {
            if (! block.clock.running)
                continue;

            // The new rate is locked from its first frame read on, a few samples after it
            // ends (the change cuts a frame of the old rate, and the new rate's first frame
            // loses its first bit to the cut: the second is read); the parts before it stand
            // on the old lock.
            const auto beforeChange = block.firstSample < changeSample;
            const auto afterChange = block.firstSample >= changeSample + 2 * 1600 + 8;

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

// Regenerated, the output carries the input's frames, each one starting where the input's
// does, within a sample, with every bit of it (all eight user-bit groups and the date's flag,
// which sits elsewhere at 25 fps), at every rate.
TEST (CoreReaderEngine, RegeneratedLtcIsAlignedWithTheInput)
{
    for (FrameRateIndex rate = 0; rate < numFrameRates; ++rate)
    {
        SCOPED_TRACE (::testing::Message() << "rate " << rate);
        Transport transport { sampleRate, rate, 3600.0 * frameRates[(std::size_t) rate].nominalFps - 2.7 };
        transport.userBits = *readUserBits ("2026-12-13 +01:00").bits;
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
            EXPECT_EQ (frame.bits, same->bits);
            ++matched;
        }

        EXPECT_GE (matched + 4, read.size()) << "frames from the lock on";
    }
}

// What the outputs do depends on the input's samples alone, never on the blocks they come
// in: at blocks of 1 to 8192 samples, through a jump in the middle of a frame, rate changes,
// a dropout past the freewheel, an input off speed or with wow, and a main cut beside a
// backup, the regenerated LTC is the same sample for sample, and at every sample the
// reading, the source in use, the rate and the position the outputs follow are the same.
TEST (CoreReaderEngine, EveryBlockSizeGivesTheSameOutputs)
{
    const auto joined = [] (const Transport& first, std::size_t firstSamples, const Transport& second, std::size_t secondSamples)
    {
        auto samples = first.render (firstSamples);
        const auto rest = second.render (secondSamples);
        samples.insert (samples.end(), rest.begin(), rest.end());
        return samples;
    };

    const Transport at25 { sampleRate, 1, 89997.0 };
    auto dropout = at25.render (144000);
    std::fill (dropout.begin() + 48000, dropout.begin() + 76800, 0.0f); // 15 frames, past the freewheel's 10
    auto mainCut = dropout;
    std::fill (mainCut.begin() + 100000, mainCut.begin() + 105000, 0.0f);

    const auto render = at25.render (160000);
    const auto wow = VarispeedPlay::of (render, 144000, sampleRate, [] (double t)
                                        { return 1.0 + 0.01 * std::sin (2.0 * 3.141592653589793 * 0.7 * t); });
    const auto offSpeed = VarispeedPlay::of (render, 130000, sampleRate, [] (double)
                                             { return 1.1; });

    const struct
    {
        const char* name;
        std::vector<float> main, backup;
    } cases[] = {
        { "a jump in a frame", joined (at25, 48777, { sampleRate, 1, 180000.4 }, 72000), {} },
        { "25 to 30 fps", joined (at25, 72000, { sampleRate, 3, 108300.0 }, 72000), {} },
        { "25 to 24 fps", joined (at25, 72000, { sampleRate, 0, 86500.0 }, 72000), {} },
        { "30 to 29.97 fps drop-frame", joined ({ sampleRate, 3, 107997.0 }, 72000, { sampleRate, 2, 107892.0 }, 72000), {} },
        { "a dropout past the freewheel", dropout, {} },
        { "wow", wow.samples, {} },
        { "off speed", offSpeed.samples, {} },
        { "a main cut twice beside its backup", mainCut, at25.render (144000) },
    };

    /** What the outputs follow at one sample. */
    struct Followed
    {
        ReadingState state = ReadingState::noLtc;
        LtcSource source = LtcSource::main;
        FrameRateIndex rate = 0;
        double seconds = 0;
    };

    const auto play = [] (const std::vector<float>& main, const std::vector<float>& backup, std::size_t blockSize, std::vector<float>& regenerated)
    {
        ReaderEngineSettings settings;
        settings.regenerate = true;
        settings.backup.on = ! backup.empty();
        ReaderEngine engine;
        LtcEncoder encoder;
        std::vector<Followed> followed (main.size());
        regenerated.assign (main.size(), 0.0f);

        for (std::size_t done = 0; done < main.size(); done += blockSize)
        {
            const auto count = (int) std::min (blockSize, main.size() - done);
            engine.decide ({ main.data() + done, count, sampleRate, true, nullptr, backup.empty() ? nullptr : backup.data() + done }, settings, [&] (const ReaderPart& part)
                           {
                const auto first = done + (std::size_t) part.firstSample;
                encoder.renderLtc (regenerated.data() + first, part.numSamples, part.decisions.ltc);
                const auto& host = part.followed.host;

                for (int i = 0; i < part.numSamples; ++i)
                    followed[first + (std::size_t) i] = { part.followed.state, engine.inputs().sourceInUse(), part.decisions.timecode.rate.index, host.seconds + i / sampleRate * host.pace.value_or (0.0) }; });
        }

        return followed;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<float> reference;
        const auto followedAt512 = play (c.main, c.backup, 512, reference);
        ASSERT_GE (readLtcFrames (reference, sampleRate).size(), 40u);

        for (const auto blockSize : { 1, 7, 32, 64, 480, 2048, 8192 })
        {
            SCOPED_TRACE (::testing::Message() << "blocks of " << blockSize);
            std::vector<float> regenerated;
            const auto followed = play (c.main, c.backup, (std::size_t) blockSize, regenerated);
            const auto firstDifference = std::mismatch (regenerated.begin(), regenerated.end(), reference.begin()).first - regenerated.begin();
            EXPECT_EQ ((std::size_t) firstDifference, regenerated.size()) << "regenerated LTC first differs at sample " << firstDifference;

            for (std::size_t i = 0; i < followed.size(); ++i)
            {
                const auto& at = followed[i];
                const auto& expected = followedAt512[i];
                ASSERT_TRUE (at.state == expected.state && at.source == expected.source && at.rate == expected.rate) << "sample " << i;
                ASSERT_NEAR (at.seconds, expected.seconds, 1.0e-6) << "sample " << i;
            }
        }
    }
}

// LTC under white noise (the ratio of its RMS to the noise's): 6 dB is read for most of its
// frames at each of four seeds, 10 dB for every frame from the lock on, and every frame
// regenerated from it is the input's where it begins: within two samples at 10 dB, within a
// twentieth of a frame at 6 dB, where the noise moves the edges each frame's start is read
// from.
TEST (CoreReaderEngine, LtcUnderNoiseIsReadAndNeverWrong)
{
    Transport transport { sampleRate, 1, 89990.0 };
    transport.signal.levelDbfs = -10.0;
    const auto seconds = 20.0;
    const auto clean = transport.render ((std::size_t) (seconds * sampleRate));
    // A frame longer, so that the input's last frame is read too.
    const auto cleanFrames = readLtcFrames (transport.render ((std::size_t) ((seconds + 0.1) * sampleRate)), sampleRate);

    const struct
    {
        double snrDb;
        std::size_t fewestFrames;
        double startWithinFrames;
    } cases[] = { { 6.0, 250, 0.05 }, { 10.0, 495, 2.0 / 1920.0 } };

    for (const auto& c : cases)
    {
        for (unsigned seed = 1; seed <= 4; ++seed)
        {
            SCOPED_TRACE (::testing::Message() << c.snrDb << " dB, seed " << seed);
            auto input = clean;
            std::mt19937 random (seed);
            std::normal_distribution<double> noise (0.0, std::pow (10.0, (transport.signal.levelDbfs - c.snrDb) / 20.0));

            for (auto& sample : input)
                sample += (float) noise (random);

            auto settings = outputsOn();
            settings.regenerate = true;
            std::vector<float> regenerated;
            decideBlocks (input, settings, &regenerated, defaultBlockSize, nullptr, true);
            const auto frames = readLtcFrames (regenerated, sampleRate);
            EXPECT_GE (frames.size(), c.fewestFrames);

            for (const auto& frame : frames)
            {
                const auto same = std::find_if (cleanFrames.begin(), cleanFrames.end(), [&] (const auto& in)
                                                { return in.time == frame.time; });
                ASSERT_NE (same, cleanFrames.end()) << "a label the input does not hold";
                ASSERT_NEAR (frame.startSample, same->startSample, c.startWithinFrames * same->lengthSamples);
            }
        }
    }
}

// Off its nominal speed, from the first frame after the lock on, each frame the clock emits
// carries the label the input has as it goes out, never one ahead of it, one after the other,
// at a rate of the input's family (25 fps at 1.2 times, 30 fps's pace, is CoreLtcLock's).
TEST (CoreReaderEngine, TheFramesAfterALockAreTheInputsAtAnySpeed)
{
    for (const FrameRateIndex rate : { 0, 1, 3 })
    {
        for (const auto speed : { 0.85, 1.16, rate == 1 ? 1.18 : 1.2 })
        {
            SCOPED_TRACE (::testing::Message() << "rate " << rate << " at " << speed);
            const Transport transport { sampleRate, rate, 3600.0 * nominalFps (rate) + 5.0 };
            const auto play = VarispeedPlay::of (transport.render ((std::size_t) (4.0 * sampleRate)), (std::size_t) (3.0 * sampleRate), sampleRate, [speed] (double)
                                                 { return speed; });
            const auto framesAt = [&] (double ms)
            {
                const auto sample = std::clamp ((std::size_t) (ms * sampleRate / 1000.0), (std::size_t) 0, play.samples.size() - 1);
                return transport.startFrames + play.renderPositions[sample] / transport.samplesPerFrame();
            };

            const auto frames = clockFramesOf (decideBlocks (play.samples, outputsOn()), 3000.0);
            ASSERT_GE (frames.size(), 40u);
            EXPECT_EQ (nominalFps (frames.front().rate), nominalFps (rate));
            expectEachFrameAsTheInputEntersIt (frames, framesAt, 1);
        }
    }
}
