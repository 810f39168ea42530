#include "core/engine/TimecodeEngine.h"

#include <gtest/gtest.h>

#include <optional>

using namespace mirelka;

namespace
{
/** One block handed to the engine and what it must decide: where the timecode comes from,
    whether the outputs restart, what the clock runs and which messages leave.
*/
struct Step
{
    const char* what;
    bool playing;
    double seconds;
    bool still;
    bool testOn;
    bool offline;

    TimecodeSource source;
    bool restart; ///< the LTC stream (and a playing clock) starts afresh
    bool newLock; ///< the clock takes up a new lock
    bool clockRuns;
    std::optional<int> clockStill; ///< the label the clock keeps, while it keeps one
    std::optional<int> locate; ///< the label of an MMC Locate
    std::optional<int> cue; ///< the label of an MTC full frame cue
};

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;

/** The clock reading the engine gets, when it asks. */
double readingNowMs = 0;
double readTestClock() noexcept { return readingNowMs; }
} // namespace

// Host, Still and a test run through one engine, block after block, at 25 fps with every
// output on: each transition as the outputs must carry it out.
TEST (CoreTimecodeEngine, DecidesEveryTransitionOfEverySource)
{
    const Step steps[] = {
        // what                         play  seconds still test offline source                   restart newLock runs  still     locate  cue
        { "standing at first", false, 10.0, false, false, false, TimecodeSource::none, true, false, false, {}, 250, {} },
        { "play", true, 10.0, false, false, false, TimecodeSource::host, true, true, true, {}, {}, {} },
        { "play on", true, 10.01, false, false, false, TimecodeSource::host, false, false, true, {}, {}, {} },
        { "a jump", true, 10.5, false, false, false, TimecodeSource::host, true, true, true, {}, {}, {} },
        { "stop", false, 10.51, false, false, false, TimecodeSource::none, false, false, false, {}, 262, {} },
        { "still", false, 10.51, true, false, false, TimecodeSource::still, false, true, true, 262, {}, 262 },
        { "still, moved", false, 20.0, true, false, false, TimecodeSource::still, true, false, true, 500, 500, 500 },
        { "still, offline", false, 30.0, true, false, true, TimecodeSource::none, true, false, false, {}, {}, {} },
        { "play after still", true, 20.0, true, false, false, TimecodeSource::host, true, true, true, {}, {}, {} },
        { "stop, still off", false, 20.01, false, false, false, TimecodeSource::none, false, false, false, {}, 500, {} },
        { "a test's first block", false, 20.01, false, true, false, TimecodeSource::test, true, true, true, {}, {}, {} },
        { "a test runs on", false, 20.01, false, true, false, TimecodeSource::test, false, false, true, {}, {}, {} },
        { "a test, offline", false, 20.01, false, true, true, TimecodeSource::none, false, false, true, {}, {}, {} },
        { "play ends the test", true, 40.0, false, true, false, TimecodeSource::host, true, true, true, {}, {}, {} },
        { "still after play", false, 40.01, true, false, false, TimecodeSource::still, false, false, true, 1000, 1000, 1000 },
    };

    TimecodeEngine engine;
    EngineSettings settings;
    settings.chosenRate = FrameRateChoice::of (1);
    settings.ltcenabled = settings.clockOutputsOn = settings.mtcOn = settings.mmcenabled = true;

    TestRun testRun;
    std::optional<TestRun::Run> test;
    std::uint64_t lockId = 0;
    auto readingMs = 1000.0;

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        readingMs += 10.0;

        if (step.testOn && ! test.has_value())
            test = testRun.start (90000, FrameRateChoice::of (1), readingMs - 5.0); // 01:00:00:00

        EngineBlock block;
        block.host.seconds = step.seconds;
        block.host.playing = step.playing;
        block.host.offline = step.offline;
        block.sampleRate = sampleRate;
        block.numSamples = blockSize;
        block.readClockMs = readTestClock;
        readingNowMs = readingMs;
        block.test = test;
        settings.still = step.still;

        const auto decisions = engine.decide (block, settings);
        EXPECT_EQ (decisions.timecode.source, step.source);
        EXPECT_EQ (decisions.ltc.restart, step.restart);
        EXPECT_EQ (decisions.ltc.outputsRun, step.source != TimecodeSource::none);
        EXPECT_EQ (decisions.ltc.still, step.source == TimecodeSource::still);
        EXPECT_EQ (decisions.endsTest, step.playing && test.has_value());

        // The host's play ends the run; what the clock runs is the run's plan while it is on.
        if (decisions.endsTest)
        {
            testRun.end (*test);
            test.reset();
        }

        const auto clock = clockPlanToRun (decisions.clock, test);
        EXPECT_EQ (clock.lockId != lockId, step.newLock);
        EXPECT_EQ (clock.running, step.clockRuns);
        EXPECT_EQ (clock.running && clock.still ? std::optional<int> (clock.stillLabel) : std::nullopt, step.clockStill);
        EXPECT_EQ (decisions.locate.has_value() ? std::optional<int> (decisions.locate->time.seconds * 25 + decisions.locate->time.frames) : std::nullopt, step.locate);
        EXPECT_EQ (decisions.fullFrameCue.has_value() ? std::optional<int> (decisions.fullFrameCue->time.seconds * 25 + decisions.fullFrameCue->time.frames) : std::nullopt, step.cue);
        lockId = clock.lockId;

        if (step.source == TimecodeSource::test)
        {
            // The run's plan from its start label, whatever the blocks hand the clock, and
            // LTC from the start label, counted in samples.
            EXPECT_EQ (clock, test->plan());
            EXPECT_FALSE (decisions.clock.running);
            EXPECT_EQ (decisions.frame, 90000);
            EXPECT_TRUE (decisions.rendersTest);
        }
    }
}

// The clock runs the MTC & Art-Net delay behind the host: a new delay relocks it while
// playing, a still clock started from a stopped transport has no delay, and without MTC the
// clock wakes for frames only.
TEST (CoreTimecodeEngine, LocksTheClockBehindTheHostByTheDelay)
{
    TimecodeEngine engine;
    EngineSettings settings;
    settings.chosenRate = FrameRateChoice::of (1);
    settings.clockOutputsOn = true;
    settings.mtcArtnetDelayMs = 40;

    EngineBlock block;
    block.readClockMs = readTestClock;
    block.host.seconds = 3600.0;
    block.host.playing = true;
    block.sampleRate = sampleRate;
    block.numSamples = blockSize;
    readingNowMs = 500.0;

    const auto plan = engine.decide (block, settings).clock;
    EXPECT_TRUE (plan.running);
    EXPECT_DOUBLE_EQ (plan.lockPositionMs, 3600000.0 - 40.0);
    EXPECT_DOUBLE_EQ (plan.lockReadingMs, 500.0);
    EXPECT_FALSE (plan.quarterFramesWanted);

    block.host.seconds += 0.01;
    settings.mtcArtnetDelayMs = -20;
    settings.mtcOn = true;
    const auto relocked = engine.decide (block, settings).clock;
    EXPECT_NE (relocked.lockId, plan.lockId);
    EXPECT_DOUBLE_EQ (relocked.lockPositionMs, 3600010.0 + 20.0);
    EXPECT_TRUE (relocked.quarterFramesWanted);

    // Still from a stopped transport: its own lock, without the delay.
    block.host.playing = false;
    EXPECT_FALSE (engine.decide (block, settings).clock.running);
    settings.still = true;
    const auto still = engine.decide (block, settings).clock;
    EXPECT_NE (still.lockId, relocked.lockId);
    EXPECT_DOUBLE_EQ (still.lockPositionMs, 3600010.0);
    EXPECT_FALSE (still.quarterFramesWanted);
}

// A test run that the window started and ended between blocks: while the blocks see it on,
// the clock runs the run's plan and the blocks' plan stands stopped; after it, the still
// frame comes back with a lock of its own, as after a host's stop.
TEST (CoreTimecodeEngine, HandsTheClockNothingToRunDuringATestRun)
{
    TimecodeEngine engine;
    EngineSettings settings;
    settings.chosenRate = FrameRateChoice::of (3);
    settings.clockOutputsOn = true;
    settings.still = true;

    TestRun testRun;
    EngineBlock block;
    block.readClockMs = readTestClock;
    block.host.seconds = 10.0;
    block.sampleRate = sampleRate;
    block.numSamples = blockSize;
    readingNowMs = 100.0;
    const auto stillPlan = engine.decide (block, settings).clock;
    ASSERT_TRUE (stillPlan.still);
    ASSERT_TRUE (stillPlan.running);

    block.test = testRun.start (0, FrameRateChoice::of (3), 105.0);
    readingNowMs = 110.0;
    const auto duringTest = engine.decide (block, settings).clock;
    EXPECT_FALSE (duringTest.running);
    EXPECT_EQ (clockPlanToRun (duringTest, block.test), block.test->plan());

    readingNowMs = 145.0;
    testRun.endAll();
    EXPECT_FALSE (testRun.current().has_value());
    block.test.reset();
    const auto after = engine.decide (block, settings).clock;
    EXPECT_TRUE (after.running);
    EXPECT_TRUE (after.still);
    EXPECT_DOUBLE_EQ (after.lockReadingMs, 145.0);
    EXPECT_NE (after.lockId, stillPlan.lockId);
    EXPECT_NE (after.lockId, testRun.lastStarted()->plan().lockId);
}
