#pragma once

#include "../clock/ClockPlan.h"
#include "../clock/TestRun.h"
#include "../clock/TimecodeHandOver.h"
#include "../ltc/LtcEncoder.h"
#include "../timecode/UserBits.h"
#include "AudioClockReading.h"
#include "BlockTimecode.h"
#include "TimelinePace.h"
#include "TransportFollowing.h"

#include <cstdint>
#include <optional>

namespace mirelka
{

/** The settings that decide an audio block, as one snapshot. */
struct EngineSettings
{
    FrameRateChoice chosenRate;
    bool followProject = false;
    bool offsetenabled = false;
    int offsetval = 0;
    bool still = false;
    bool backward = false; ///< see TimecodeSettings
    bool ltcenabled = false;
    bool clockOutputsOn = false; ///< an output the clock drives is on: the clock runs for it
    bool mtcOn = false; ///< an output that carries MTC is on: quarter frames, and a standing frame's full frame
    bool mmcenabled = false;
    int mtcArtnetDelayMs = 0; ///< MTC and Art-Net go out this much later (negative: earlier) than the host position
    UserBits userBits;
    LtcSignal ltcSignal;
};

/** What is known of an audio block before it is decided. */
struct EngineBlock
{
    HostBlock host;
    double sampleRate = 0;
    int numSamples = 0;
    /** Reads the clock, in milliseconds: asked only when a decision needs the reading (a
        new lock, a test run's first block, steering the clock onto a source's pace), and
        then once, so that a block costs no clock read otherwise.
    */
    double (*readClockMs)() noexcept = nullptr;
    /** Where the block begins in the one the host handed: a part of a host's block arrived
        this much after the host's block began.
    */
    int firstSampleInHostBlock = 0;

    std::optional<TestRun::Run> test; ///< the test run that is on as the block began
};

/** Everything an audio block does, decided in one place. */
struct BlockDecisions
{
    BlockTimecode timecode; ///< the rate in use, the positions, and why the outputs run
    int frame = 0; ///< label of the frame holding the block's first sample
    int hostPositionMs = 0; ///< the host's position in whole milliseconds, for the window
    LtcBlock ltc; ///< what the LTC encoder renders
    ClockPlan clock; ///< what the clock does from now on
    std::optional<TimecodeHandOver::Message> locate; ///< an MMC Locate to send
    std::optional<TimecodeHandOver::Message> fullFrameCue; ///< an MTC full frame to send
    bool endsTest = false; ///< the host plays: the test run of the block ends
    bool rendersTest = false; ///< the block's LTC is a test run's
};

/** Decides each audio block: where its timecode comes from (the host's transport, the
    project's rate and start, the frame of a standing transport kept with Still, or a test run), what
    the LTC encoder renders, what the clock runs, which MMC Locate and MTC full frame go out
    and what the window shows. It owns every transition between blocks (play, stop, jump,
    locate, stand, a test's start and end); the encoder, the clock and the window carry its
    decisions out and never work them out again.

    Plain logic without threads: the processor calls it once per block on the audio thread.
*/
class TimecodeEngine final
{
public:
    /** How long the clock takes to follow a source at its own pace to where it stands. */
    static constexpr double steeringSeconds = 0.1;

    /** MTC's quarter frames follow a pace from this slow (either way)... */
    static constexpr double slowestQuarterFramePace = 0.25;
    /** ...to this fast: beyond, their pieces would come a few milliseconds apart. */
    static constexpr double fastestQuarterFramePace = 2.0;
    /** Quarter frames that follow a pace go on until it passes a limit by this fraction. */
    static constexpr double quarterFramePaceMargin = 0.05;
    /** A host's timeline whose pace moves by more than this fraction from one block to the
        next changes pace faster than a receiver of quarter frames follows...
    */
    static constexpr double steadyPaceChange = 0.02;
    /** ...until it has held this long: meanwhile MTC is a full frame now and then. */
    static constexpr double steadyPaceSeconds = 0.1;

    /** Decides one block; the answer holds until the next call. [audio thread] */
    const BlockDecisions& decide (const EngineBlock& block, const EngineSettings& settings) noexcept;

    /** The host position of the last block in whole milliseconds, which MIDI control
        notes of the next block count from. [audio thread]
    */
    int lastHostPositionMs() const noexcept { return decisions.hostPositionMs; }

private:
    /** The test run's position for this block's LTC, counted in samples from its first
        block; none when the block renders no test.
    */
    std::optional<TestBlock> testOfBlock (const EngineBlock& block) noexcept;

    /** The pace of the host's timeline for a block that plays it. A held timeline turns
        the block's source into a standing transport's (with Still on, its still frame).
    */
    TimelinePace::Reading followTimeline (const EngineBlock& block, bool stillOn, bool rateChanged, BlockTimecode& timecode) noexcept;

    ClockPlan planOfClock (const EngineBlock& block, const EngineSettings& settings, const BlockTimecode& timecode, int frame, bool restart) noexcept;

    /** Whether MTC's quarter frames follow the block's pace: one within their limits, and a
        host's timeline whose pace has held for steadyPaceSeconds. [audio thread]
    */
    bool quarterFramesFollowPace (const EngineBlock& block) noexcept;

    /** Steers the running clock onto a source at its own pace (sourcePace): its pace
        at once, and where it stands in steps over a few blocks. False where the clock
        stands a frame or more from the source, or at another rate: it must lock anew.
        Without a pace there is nothing to steer.
    */
    bool steerClock (const EngineBlock& block, double positionMs, double pace, FrameRateIndex rateIndex) noexcept;

    /** The block's clock reading, read at the first call: for a source read from the
        audio (one with a pace), when the block's audio arrived, however late the host
        processes it.
    */
    double readingOf (const EngineBlock& block) noexcept;

    BlockDecisions decisions; ///< the last block's, filled anew for each block

    JumpDetector jumpDetector;
    TimelinePace timelinePace;
    /** The timeline's pace was off its nominal one since the last restart: the outputs follow
        it rather than count frames at their nominal lengths.
    */
    bool followsTimelinePace = false;
    /** The pace the outputs follow in this block: a source's own, the host timeline's where
        it is followed, none otherwise.
    */
    std::optional<double> sourcePace;
    bool paceWithinQuarterFrames = true; ///< the pace in use lies where MTC's quarter frames follow it
    double lastTimelinePace = 1.0; ///< the pace of the host's timeline that the last block followed
    std::int64_t samplesAtSteadyPace = 0; ///< samples since that pace last jumped
    double timelineDepartureMs = 0; ///< TimelinePace::Reading::departureSeconds of the block, in milliseconds
    MmcLocateTrigger mmcLocateTrigger;
    TimecodeSource lastSource = TimecodeSource::none;
    std::optional<int> lastStillFullFrame; ///< the still frame whose full frame went out

    ClockPlan clock; ///< the plan last handed to the clock
    int clockDelayMs = 0; ///< the delay of the clock's last lock while playing
    std::uint64_t locksMade = 0;
    std::optional<double> blockReadingMs; ///< the clock reading of the block being decided
    AudioClockReading audioClock;

    std::optional<std::uint32_t> testRunCounted; ///< the run whose LTC is counted in samples
    double testStartSeconds = 0;
    std::int64_t testSamplesCounted = 0;
};

} // namespace mirelka
