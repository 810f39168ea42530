#include "TimecodeGeneratorHiRes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace mirelka
{
namespace
{
using Milliseconds = std::chrono::duration<double, std::milli>;

/** The most the tick thread wakes ahead of a deadline, and so stays awake before it. */
constexpr double maxWakeLeadMs = 0.1;
} // namespace

TimecodeGeneratorHiRes::TimecodeGeneratorHiRes()
    : juce::Thread ("MTC_Thread")
{
    juce::Thread::RealtimeOptions options;
    options.priority = 10;
    options.workDurationMs = 1;

    // A host without the right to real-time scheduling still gets a working clock.
    if (! startRealtimeThread (options))
        startThread (juce::Thread::Priority::highest);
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

void TimecodeGeneratorHiRes::setFrameRate (FrameRateIndex rateIndex) noexcept
{
    if (frameRateIndex.exchange (rateIndex) != rateIndex)
        sleeper.wake();
}

void TimecodeGeneratorHiRes::setQuarterFramesWanted (bool wanted) noexcept
{
    if (quarterFramesWanted.exchange (wanted) != wanted)
        sleeper.wake();
}

//==============================================================================
void TimecodeGeneratorHiRes::run()
{
    DeadlineSleeper::keepDeadlinesOfThisThread();

    // The system wakes a sleeping thread some way past its deadline (a tenth of a
    // millisecond is common). The thread learns by how much (up to a tenth) and sets its
    // deadlines that much early; woken before the moment itself, it waits out the rest awake.
    auto wakeLeadMs = 0.0;

    while (threadShouldRun && ! threadShouldExit())
    {
        if (! running)
        {
            sleeper.sleepUntilWoken();
            continue;
        }

        const auto dueMs = tick();
        const auto aimMs = dueMs - wakeLeadMs;

        if (! sleeper.sleepUntil (DeadlineSleeper::deadlineAtReading (aimMs)))
            continue;

        const auto lateMs = std::clamp (readingMs() - aimMs, 0.0, maxWakeLeadMs);
        wakeLeadMs += 0.05 * (0.9 * lateMs - wakeLeadMs);

        while (readingMs() <= dueMs && running && threadShouldRun)
            std::this_thread::yield();
    }
}

double TimecodeGeneratorHiRes::tick() noexcept
{
    const auto sequence = lockSequence.load();
    const auto positionMs = lockPositionMs.load();
    const auto clockMs = lockClockMs.load();

    if (sequence != lockSequenceSeen)
    {
        // A start() is writing the lock right now: it wakes this thread when it is done.
        if ((sequence & 1) != 0 || lockSequence.load() != sequence)
            return readingMs();

        lockSequenceSeen = sequence;
        core.lock (positionMs, clockMs);
    }

    const auto rateIndex = frameRateIndex.load();
    core.setQuarterFramesWanted (quarterFramesWanted.load());
    core.tick (readingMs(), rateIndex, outputs);
    return core.nextDueMs (rateIndex);
}

//==============================================================================
void TimecodeGeneratorHiRes::CallbackOutputs::frame (const Timecode& time, FrameRateIndex rateIndex)
{
    if (owner.onFrame)
        owner.onFrame ((juce::uint8) time.frames, (juce::uint8) time.seconds, (juce::uint8) time.minutes, (juce::uint8) time.hours, (juce::uint8) rateIndex);
}

void TimecodeGeneratorHiRes::CallbackOutputs::fullFrame (const Timecode& time, FrameRateIndex rateIndex)
{
    if (owner.onFullFrame)
        owner.onFullFrame ((juce::uint8) time.frames, (juce::uint8) time.seconds, (juce::uint8) time.minutes, (juce::uint8) time.hours, (juce::uint8) rateIndex);
}

void TimecodeGeneratorHiRes::CallbackOutputs::quarterFrame (int piece, int nibble)
{
    if (owner.onQuarterFrame)
        owner.onQuarterFrame (piece, nibble);
}

} // namespace mirelka
