#include "TimecodeGeneratorHiRes.h"

#include "SystemThreadName.h"

#include <algorithm>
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
void TimecodeGeneratorHiRes::follow (const ClockPlan& plan) noexcept
{
    if (plan == planPublished)
        return;

    // Steering is taken up at the next frame or piece: it changes no due time by more than
    // a fraction of a frame.
    const auto wakeUp = ! plan.onlySteersOtherwiseThan (planPublished);
    planPublished = plan;
    publishedPlan.publish (plan);

    if (wakeUp)
        sleeper.wake();
}

TestRun::Run TimecodeGeneratorHiRes::startTest (int startLabel, FrameRateChoice rate) noexcept
{
    const auto run = test.start (startLabel, rate, readingMs());
    sleeper.wake();
    return run;
}

void TimecodeGeneratorHiRes::endTest() noexcept
{
    test.endAll();
    sleeper.wake();
}

void TimecodeGeneratorHiRes::locate (const TimecodeHandOver::Message& message) noexcept
{
    locateHandOver.post (message.time, message.rateIndex);
    sleeper.wake();
}

void TimecodeGeneratorHiRes::cueFullFrame (const TimecodeHandOver::Message& message) noexcept
{
    fullFrameHandOver.post (message.time, message.rateIndex);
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
        takeUpPlan();

        if (planTakenUp.running)
            sleeper.sleepUntil (DeadlineSleeper::deadlineAtReading (tick()));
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

void TimecodeGeneratorHiRes::takeUpPlan() noexcept
{
    // A plan or a run being handed over right now wakes this thread once it is whole.
    if (const auto followed = publishedPlan.tryRead())
        planFollowedSeen = *followed;

    if (const auto run = test.lastStarted())
        testRunSeen = *run;

    const auto plan = clockPlanToRun (planFollowedSeen, test.isOn (testRunSeen) ? std::optional<TestRun::Run> (testRunSeen) : std::nullopt);

    if (plan.lockId != planTakenUp.lockId)
    {
        lockTakenUp = false;

        if (TestRun::isTestLock (planTakenUp.lockId) && ! TestRun::isTestLock (plan.lockId))
            testLeftAtMs = readingMs();
    }
    else if (plan.lockPositionMs != planTakenUp.lockPositionMs || plan.lockReadingMs != planTakenUp.lockReadingMs || plan.speed != planTakenUp.speed)
        steerDue = true;

    // Quarter frames wanted again start MTC afresh, as a receiver lost the stream meanwhile.
    if (plan.quarterFramesWanted && ! planTakenUp.quarterFramesWanted)
        mtcRestartDue = true;

    planTakenUp = plan;
}

double TimecodeGeneratorHiRes::tick() noexcept
{
    const auto& plan = planTakenUp;

    if (! lockTakenUp)
    {
        // Back from a test run to a lock decided before the run ended, the clock counts on
        // from the end, as it would have all along, rather than send the frames that passed
        // during the run.
        const auto fromMs = std::max (plan.lockReadingMs, testLeftAtMs);
        core.lock (plan.lockPositionMs + plan.speed * (fromMs - plan.lockReadingMs), fromMs, plan.speed);
        lockTakenUp = true;
    }
    else if (steerDue)
    {
        core.steer (plan.lockPositionMs, plan.lockReadingMs, plan.speed);
    }

    steerDue = false;

    if (const auto restarts = mtcRestartsRequested.load(); restarts != mtcRestartsSeen || mtcRestartDue)
    {
        mtcRestartsSeen = restarts;
        mtcRestartDue = false;
        core.restartMtc();
    }

    core.setStill (plan.still ? std::optional<int> (plan.stillLabel) : std::nullopt);
    core.setQuarterFramesWanted (plan.quarterFramesWanted);
    core.setMtcByFullFrames (plan.mtcByFullFrames);
    core.tick (readingMs(), plan.rateIndex, outputs);
    return core.nextDueMs (plan.rateIndex);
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
