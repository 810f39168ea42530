#include "TimecodeGeneratorHiRes.h"

#include "SystemThreadName.h"

#include <chrono>
#include <cmath>

namespace mirelka
{
namespace
{
using Milliseconds = std::chrono::duration<double, std::milli>;
} // namespace

TimecodeGeneratorHiRes::TimecodeGeneratorHiRes()
    : juce::Thread ("MTC_Thread")
{
    startAtClockPriority (*this);
}

void TimecodeGeneratorHiRes::startAtClockPriority (juce::Thread& thread)
{
    juce::Thread::RealtimeOptions options;
    options.priority = 10;
    options.workDurationMs = 1;

    // A host without the right to real-time scheduling still gets a working clock.
    if (! thread.startRealtimeThread (options))
        thread.startThread (juce::Thread::Priority::highest);
}

TimecodeGeneratorHiRes::~TimecodeGeneratorHiRes()
{
    stopTicking();
}

double TimecodeGeneratorHiRes::readingMs() noexcept
{
    return Milliseconds (std::chrono::steady_clock::now().time_since_epoch()).count();
}

void TimecodeGeneratorHiRes::stopTicking()
{
    threadShouldRun = false;
    sleeper.wake();
    stopThread (2000);
}

//==============================================================================
void TimecodeGeneratorHiRes::start (double positionMs, FrameRateIndex rateIndex, double atReadingMs) noexcept
{
    frameRateIndex = rateIndex;
    running = false;

    const auto sequence = lockSequence.load();
    lockSequence = sequence + 1;
    lockPositionMs = std::isfinite (positionMs) ? positionMs : 0.0;
    lockClockMs = atReadingMs;
    lockSequence = sequence + 2;

    running = true;
    sleeper.wake();
}

void TimecodeGeneratorHiRes::stop() noexcept
{
    if (running.exchange (false))
        sleeper.wake();
}

void TimecodeGeneratorHiRes::startTest (int startLabel, FrameRateChoice rate) noexcept
{
    testRun.start (startLabel, rate);
    sleeper.wake();
}

void TimecodeGeneratorHiRes::endTest() noexcept
{
    testRun.end();
    sleeper.wake();
}

void TimecodeGeneratorHiRes::locate (const Timecode& time, FrameRateIndex rateIndex) noexcept
{
    locateHandOver.post (time, rateIndex);
    sleeper.wake();
}

void TimecodeGeneratorHiRes::cueFullFrame (const Timecode& time, FrameRateIndex rateIndex) noexcept
{
    fullFrameHandOver.post (time, rateIndex);
    sleeper.wake();
}

void TimecodeGeneratorHiRes::setFrameRate (FrameRateIndex rateIndex) noexcept
{
    if (frameRateIndex.exchange (rateIndex) != rateIndex)
        sleeper.wake();
}

void TimecodeGeneratorHiRes::setQuarterFramesWanted (bool wanted) noexcept
{
    if (quarterFramesWanted.exchange (wanted) == wanted)
        return;

    if (wanted)
        ++mtcRestartsRequested;

    sleeper.wake();
}

void TimecodeGeneratorHiRes::restartMtc() noexcept
{
    // The next tick, at the next frame at the latest, takes it up before it sends anything.
    ++mtcRestartsRequested;
}

//==============================================================================
void TimecodeGeneratorHiRes::run()
{
    SystemThreadName::applyToThisThread (getThreadName().toRawUTF8());
    DeadlineSleeper::keepDeadlinesOfThisThread();

    // Woken at a deadline, the thread is a few hundredths of a millisecond past it: waking
    // earlier to wait out the rest awake would double what the clock costs, for a precision
    // far below what a MIDI byte (0.32 ms) or a network hop adds anyway.
    while (threadShouldRun && ! threadShouldExit())
    {
        sendWhatWasHandedOver();

        if (const auto test = testRun.current(); test.has_value() || running)
            sleeper.sleepUntil (DeadlineSleeper::deadlineAtReading (tick (test)));
        else
            sleeper.sleepUntilWoken();
    }
}

void TimecodeGeneratorHiRes::sendWhatWasHandedOver()
{
    if (const auto locate = locateHandOver.take())
        call (onLocate, locate->time, locate->rateIndex);

    if (const auto fullFrame = fullFrameHandOver.take())
        call (onFullFrame, fullFrame->time, fullFrame->rateIndex);
}

double TimecodeGeneratorHiRes::tick (const std::optional<TestRun::Run>& test) noexcept
{
    if (test.has_value())
    {
        if (testRunFollowed != test->number)
        {
            testRunFollowed = test->number;
            core.lock (frameStartMs (test->startLabel, test->rate.index), readingMs());
        }
    }
    else if (! followHostLock())
    {
        // A start() is writing the lock right now: it wakes this thread when it is done.
        return readingMs();
    }

    if (const auto restarts = mtcRestartsRequested.load(); restarts != mtcRestartsSeen)
    {
        mtcRestartsSeen = restarts;
        core.restartMtc();
    }

    // A test run times quarter frames whatever the audio thread last said: without blocks
    // from the host, nothing would tell the clock that MTC was switched on meanwhile.
    const auto rateIndex = test.has_value() ? test->rate.index : frameRateIndex.load();
    const auto held = test.has_value() ? notHeld : heldLabel.load();
    core.hold (held != notHeld ? std::optional<int> (held) : std::nullopt);
    core.setQuarterFramesWanted (test.has_value() || quarterFramesWanted.load());
    core.tick (readingMs(), rateIndex, outputs);
    return core.nextDueMs (rateIndex);
}

bool TimecodeGeneratorHiRes::followHostLock() noexcept
{
    const auto sequence = lockSequence.load();
    const auto positionMs = lockPositionMs.load();
    const auto clockMs = lockClockMs.load();

    if (sequence == lockSequenceSeen && ! testRunFollowed.has_value())
        return true;

    if ((sequence & 1) != 0 || lockSequence.load() != sequence)
        return false;

    // Back from a test run to a lock taken before it, the clock counts on from now, as it
    // would have all along, rather than walk the frames that passed during the run.
    if (sequence == lockSequenceSeen)
    {
        const auto now = readingMs();
        core.lock (positionMs + (now - clockMs), now);
    }
    else
    {
        core.lock (positionMs, clockMs);
    }

    lockSequenceSeen = sequence;
    testRunFollowed.reset();
    return true;
}

//==============================================================================
void TimecodeGeneratorHiRes::call (const FrameCallback& callback, const Timecode& time, FrameRateIndex rateIndex)
{
    if (callback)
        callback ((juce::uint8) time.frames, (juce::uint8) time.seconds, (juce::uint8) time.minutes, (juce::uint8) time.hours, (juce::uint8) rateIndex);
}

void TimecodeGeneratorHiRes::CallbackOutputs::frame (const Timecode& time, FrameRateIndex rateIndex)
{
    call (owner.onFrame, time, rateIndex);
}

void TimecodeGeneratorHiRes::CallbackOutputs::fullFrame (const Timecode& time, FrameRateIndex rateIndex)
{
    call (owner.onFullFrame, time, rateIndex);
}

void TimecodeGeneratorHiRes::CallbackOutputs::quarterFrame (int piece, int nibble)
{
    if (owner.onQuarterFrame)
        owner.onQuarterFrame (piece, nibble);
}

} // namespace mirelka
