#include "TimecodeEngine.h"

#include "../timecode/Saturating.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirelka
{
const BlockDecisions& TimecodeEngine::decide (const EngineBlock& block, const EngineSettings& settings) noexcept
{
    blockReadingMs.reset();

    const auto& host = block.host;
    const auto test = testOfBlock (block);

    decisions.endsTest = block.test.has_value() && host.playing;
    decisions.rendersTest = test.has_value();
    decisions.timecode = timecodeOfBlock (host, { settings.chosenRate, settings.followProject, settings.offsetenabled, settings.offsetval, settings.still, settings.backward, test });
    const auto rateChanged = jumpDetector.rateChanged (decisions.timecode.rate.index);
    std::optional<TimelinePace::Reading> timeline;

    if (decisions.timecode.source == TimecodeSource::host && ! host.pace.has_value())
        timeline = followTimeline (block, settings.still, rateChanged, decisions.timecode);
    else
        timelinePace.stop();

    const auto& timecode = decisions.timecode;
    const auto rateIndex = timecode.rate.index;
    const auto position = timecode.position;
    decisions.hostPositionMs = Saturating::truncateToInt (timecode.hostPosition * 1000.0);

    const auto source = timecode.source;
    const auto playing = source == TimecodeSource::host;
    const auto still = isStill (source);
    const auto testing = source == TimecodeSource::test;
    const auto moving = timeline.has_value() && ! timeline->held;

    // Play after a still transport or a test starts every output afresh, as any start
    // does; a test restarts only with its first block, and then runs on, counted in samples.
    // A moving timeline jumps where its pace does not take it.
    const auto jumped = moving ? timeline->jumped : jumpDetector.hasJumped (position);
    const auto restart = testing ? test->firstBlock
                                 : rateChanged || jumped || (playing && (isStill (lastSource) || lastSource == TimecodeSource::test));
    lastSource = source;

    // Until its pace leaves the nominal one, a timeline's frames are counted at their
    // nominal lengths from the last restart, as they always were; from then on to the next
    // restart, every output follows its pace.
    if (restart || ! moving)
        followsTimelinePace = false;

    if (moving && ! timeline->nominal)
        followsTimelinePace = true;

    sourcePace = host.pace.has_value() ? host.pace : followsTimelinePace ? std::optional<double> (timeline->pace)
                                                                         : std::nullopt;
    timelineDepartureMs = moving ? 1000.0 * timeline->departureSeconds : 0.0;

    const auto frame = positionToLabel (position, rateIndex);
    decisions.frame = frame;
    decisions.clock = planOfClock (block, settings, timecode, frame, restart);

    if (playing && block.sampleRate > 0.0)
        jumpDetector.blockPlayed (position, block.numSamples / block.sampleRate * sourcePace.value_or (1.0));

    // A test moves no machine: its frames are no position of the host's. The Locate goes
    // before the full frame, as a receiver cues to a position after moving there.
    decisions.locate.reset();
    decisions.fullFrameCue.reset();

    if (! testing && mmcLocateTrigger.shouldLocate (host.offline, playing, frame) && settings.mmcenabled)
        decisions.locate = TimecodeHandOver::Message { labelToTimecode (frame, rateIndex), rateIndex };

    // A receiver cues to each new still position by its full frame; offline, MTC is silent.
    if (still && settings.mtcOn && ! host.offline && frame != lastStillFullFrame)
        decisions.fullFrameCue = TimecodeHandOver::Message { labelToTimecode (frame, rateIndex), rateIndex };

    lastStillFullFrame = still ? std::optional<int> (frame) : std::nullopt;

    auto& ltc = decisions.ltc;
    ltc.outputsRun = playing || still || testing;
    ltc.still = still;
    ltc.ltcenabled = settings.ltcenabled;
    ltc.setRate (timecode.rate);
    ltc.sampleRate = block.sampleRate;
    ltc.currentFrame = frame;
    ltc.positionInFrames = position * ltc.frameRate;
    ltc.restart = restart;
    ltc.userBits = settings.userBits;
    ltc.signal = settings.ltcSignal;
    ltc.pace = host.pace;
    ltc.timelinePace = host.pace.has_value() ? std::nullopt : sourcePace;
    ltc.timelineDepartureFrames = ltc.timelinePace.has_value() ? timelineDepartureMs * 0.001 * ltc.frameRate : 0.0;

    audioClock.blockPassed (block.numSamples, block.sampleRate);
    return decisions;
}

TimelinePace::Reading TimecodeEngine::followTimeline (const EngineBlock& block, bool stillOn, bool rateChanged, BlockTimecode& timecode) noexcept
{
    // A change of rate starts every output afresh: what the position did at it (a host
    // may move the project's start with its rate) tells no pace.
    if (rateChanged)
        timelinePace.restart();

    const auto reading = timelinePace.follow (timecode.position, block.numSamples, block.sampleRate, timecode.rate.exactFps());

    // A playing host whose position holds (a count-in, a host that reports no position
    // before zero) is a standing transport until it moves: nothing runs ahead of it.
    if (reading.held)
        timecode.source = stillOn && ! block.host.offline ? TimecodeSource::still : TimecodeSource::none;

    return reading;
}

std::optional<TestBlock> TimecodeEngine::testOfBlock (const EngineBlock& block) noexcept
{
    const auto& run = block.test;

    if (! run.has_value() || block.host.playing || block.host.offline || ! (block.sampleRate > 0.0))
    {
        testRunCounted.reset();
        return std::nullopt;
    }

    const auto firstBlock = testRunCounted != run->number;

    // The LTC starts with the frame the run stands in, whole, so that a reader gets a
    // complete frame at once; from there it is counted in samples.
    if (firstBlock)
    {
        testRunCounted = run->number;
        testSamplesCounted = 0;
        testStartSeconds = frameStartMs (run->labelAt (readingOf (block)), run->rate.index) * 0.001;
    }

    // Half a sample in, so that rounding never puts a frame's first sample in the frame before.
    const auto seconds = testStartSeconds + ((double) testSamplesCounted + 0.5) / block.sampleRate;
    testSamplesCounted += block.numSamples;
    return TestBlock { seconds, run->rate, firstBlock };
}

ClockPlan TimecodeEngine::planOfClock (const EngineBlock& block, const EngineSettings& settings, const BlockTimecode& timecode, int frame, bool restart) noexcept
{
    const auto& host = block.host;

    // The clock runs a test run that is on by itself, on the plug-in's own time, whatever
    // the blocks hand it, until the run ends: then the outputs stop as at a host stop, and
    // whatever runs next runs on a lock of its own.
    if (block.test.has_value() && ! host.playing)
    {
        clock.running = false;
        return clock;
    }

    const auto wanted = settings.clockOutputsOn && ! host.offline;
    const auto rateIndex = timecode.rate.index;

    // The host counts its position from the sample after the one it reports: a timeline
    // that starts within a sample past a frame's start starts that frame, at once, as its
    // LTC does.
    const auto lock = [this, &block, &timecode, rateIndex] (double positionMs, double speed)
    {
        const auto timelineStart = timecode.source == TimecodeSource::host && ! block.host.pace.has_value() && block.sampleRate > 0.0;

        if (timelineStart && speed > 0.0)
        {
            const auto startMs = frameStartMs (nearestFrameLabel (positionMs, rateIndex), rateIndex);
            const auto pastStartMs = positionMs - startMs;

            if (pastStartMs >= 0.0 && pastStartMs < 1000.0 * speed / block.sampleRate * (1.0 + 1.0e-6))
                positionMs = startMs;
        }

        clock.running = true;
        clock.rateIndex = rateIndex;
        clock.lockPositionMs = std::isfinite (positionMs) ? positionMs : 0.0;
        clock.lockReadingMs = readingOf (block);
        clock.lockId = ++locksMade;
        clock.speed = speed;
    };

    // The clock runs on from where it stands, at the source's pace: steered onto a source at
    // its own pace, locked anew where it must be or where it lost the source.
    const auto runFrom = [this, &block, &lock, rateIndex] (double positionMs, double pace, bool mustLock)
    {
        if (mustLock || clock.still || ! clock.running || ! steerClock (block, positionMs, pace, rateIndex))
            lock (positionMs, pace);

        clock.still = false;
    };

    // Without MTC, or while the transport stands still, the clock need not wake for quarter
    // frames; at a pace they cannot follow, full frames tell a receiver where it stands.
    const auto quarterFramesFollow = quarterFramesFollowPace (block);
    clock.quarterFramesWanted = settings.mtcOn && ! isStill (timecode.source) && quarterFramesFollow;
    clock.mtcByFullFrames = settings.mtcOn && ! isStill (timecode.source) && ! quarterFramesFollow;

    switch (timecode.source)
    {
        case TimecodeSource::host:
            // The clock runs the delay behind the host; a new delay relocks it, but moves no
            // LTC. A source at its own pace steers it, and relocks it only where it lost it.
            if (wanted)
            {
                runFrom (timecode.position * 1000.0 - settings.mtcArtnetDelayMs, sourcePace.value_or (1.0), restart || settings.mtcArtnetDelayMs != clockDelayMs);
                clockDelayMs = settings.mtcArtnetDelayMs;
            }

            break;

        case TimecodeSource::backward:
        case TimecodeSource::still:
            if (wanted && host.pace.has_value())
            {
                // A source played backward: the clock runs back at its pace, each frame
                // going out as the source enters it. Its jumps are told by the steering.
                runFrom (timecode.position * 1000.0, *host.pace, false);
            }
            else if (wanted)
            {
                // A move changes the still label, not when frames fall due.
                clock.still = true;
                clock.stillLabel = frame;

                if (! clock.running || clock.rateIndex != rateIndex)
                    lock (timecode.position * 1000.0, 1.0);
            }
            else
            {
                clock.running = false;
            }

            break;

        case TimecodeSource::none:
        case TimecodeSource::test:
            clock.running = false;
            break;
    }

    return clock;
}

bool TimecodeEngine::quarterFramesFollowPace (const EngineBlock& block) noexcept
{
    // A pace that wavers about a limit keeps what it had, within a margin, rather than
    // restart MTC at every block.
    if (sourcePace.has_value())
    {
        const auto pace = std::abs (*sourcePace);
        const auto margin = paceWithinQuarterFrames ? quarterFramePaceMargin : 0.0;
        paceWithinQuarterFrames = pace >= slowestQuarterFramePace * (1.0 - margin) && pace <= fastestQuarterFramePace * (1.0 + margin);
    }
    else
    {
        paceWithinQuarterFrames = true;
    }

    // A host's timeline whose pace jumps (a speed chosen anew, not a ramp) leaves a receiver
    // behind its pieces: full frames tell it where the timecode stands until the pace has
    // held for a while.
    if (followsTimelinePace && block.sampleRate > 0.0)
    {
        const auto pace = sourcePace.value_or (1.0);
        const auto jumped = ! (std::abs (pace - lastTimelinePace) <= steadyPaceChange * std::abs (lastTimelinePace));
        samplesAtSteadyPace = jumped ? 0 : samplesAtSteadyPace + block.numSamples;
        lastTimelinePace = pace;
    }
    else
    {
        samplesAtSteadyPace = std::numeric_limits<std::int64_t>::max() / 2;
        lastTimelinePace = 1.0;
    }

    return paceWithinQuarterFrames && (double) samplesAtSteadyPace >= steadyPaceSeconds * block.sampleRate;
}

bool TimecodeEngine::steerClock (const EngineBlock& block, double positionMs, double pace, FrameRateIndex rateIndex) noexcept
{
    if (! sourcePace.has_value())
        return true;

    // A pace of the other sign turns the clock round: that takes a lock.
    if (clock.rateIndex != rateIndex || ! (pace * clock.speed > 0.0) || ! (block.sampleRate > 0.0))
        return false;

    // A host's timeline tells exactly how far a change of pace moved it from where its
    // last pace put it: the clock moves by as much at once, the rest of the error being
    // the jitter of the host's callbacks.
    const auto readingMs = readingOf (block);
    const auto clockPositionMs = clock.lockPositionMs + clock.speed * (readingMs - clock.lockReadingMs) + timelineDepartureMs;
    const auto errorMs = positionMs - clockPositionMs;

    if (! (std::abs (errorMs) < 1000.0 / frameRateOrThirty (rateIndex).exactFps))
        return false;

    // The blocks arrive with the jitter of the host's callbacks: the clock follows the
    // source's position with a time constant of steeringSeconds, and its pace at once.
    const auto gain = std::min (1.0, block.numSamples / block.sampleRate / steeringSeconds);
    clock.lockPositionMs = clockPositionMs + gain * errorMs;
    clock.lockReadingMs = readingMs;
    clock.speed = pace;
    return true;
}

double TimecodeEngine::readingOf (const EngineBlock& block) noexcept
{
    if (! blockReadingMs.has_value())
    {
        const auto partMs = block.sampleRate > 0.0 ? 1000.0 * block.firstSampleInHostBlock / block.sampleRate : 0.0;
        const auto readingMs = (block.readClockMs != nullptr ? block.readClockMs() : 0.0) + partMs;
        blockReadingMs = block.host.pace.has_value() ? audioClock.arrivalOf (readingMs) : readingMs;
    }

    return *blockReadingMs;
}

} // namespace mirelka
