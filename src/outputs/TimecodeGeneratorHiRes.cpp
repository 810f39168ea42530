#include "TimecodeGeneratorHiRes.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace mirelka
{
namespace
{
/** The longest the tick thread sleeps while the clock runs. */
constexpr double maxSleepMs = 0.5;
} // namespace

TimecodeGeneratorHiRes::TimecodeGeneratorHiRes (TimeSource source)
    : juce::Thread ("MTC_Thread")
    , timeSource (std::move (source))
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

void TimecodeGeneratorHiRes::stopTicking()
{
    hiResTimerEnabled = false;
    threadShouldRun = false;
    wake();
    stopThread (2000);

    // The tick thread stops the timer as it leaves; this covers a thread that never ran.
    juce::HighResolutionTimer::stopTimer();
}

//==============================================================================
void TimecodeGeneratorHiRes::start (double positionMs, int rateIndex) noexcept
{
    frameRateIndex = rateIndex;
    running = false;

    const auto sequence = lockSequence.load();
    lockSequence = sequence + 1;
    lockPositionMs = std::isfinite (positionMs) ? positionMs : 0.0;
    lockClockMs = timeSource();
    lockSequence = sequence + 2;

    running = true;
    wake();
}

void TimecodeGeneratorHiRes::stop() noexcept
{
    running = false;
}

void TimecodeGeneratorHiRes::wake() noexcept
{
    ++wakeups;
    wakeups.notify_all();
}

//==============================================================================
void TimecodeGeneratorHiRes::run()
{
    while (threadShouldRun && ! threadShouldExit())
    {
        if (! running)
        {
            if (hiResTimerRunning)
            {
                juce::HighResolutionTimer::stopTimer();
                hiResTimerRunning = false;
            }

            // Nothing to do until start() or stopTicking() wakes us.
            const auto seen = wakeups.load();

            if (! running && threadShouldRun)
                wakeups.wait (seen);

            continue;
        }

        if (! hiResTimerRunning && hiResTimerEnabled)
        {
            juce::HighResolutionTimer::startTimer (1);
            hiResTimerRunning = true;
        }

        const auto dueMs = tryTick();
        const auto sleepMs = std::min (maxSleepMs, dueMs - timeSource());

        if (sleepMs > 0.0)
            std::this_thread::sleep_for (std::chrono::duration<double, std::milli> (sleepMs));
    }

    if (hiResTimerRunning)
        juce::HighResolutionTimer::stopTimer();

    hiResTimerRunning = false;
}

void TimecodeGeneratorHiRes::hiResTimerCallback()
{
    tryTick();
}

double TimecodeGeneratorHiRes::tryTick() noexcept
{
    const std::unique_lock<std::mutex> ticking (tickMutex, std::try_to_lock);

    if (! ticking.owns_lock() || ! running)
        return timeSource() + maxSleepMs;

    const auto sequence = lockSequence.load();
    const auto positionMs = lockPositionMs.load();
    const auto clockMs = lockClockMs.load();

    if (sequence != lockSequenceSeen)
    {
        // A start() is writing the lock right now: its tick comes next turn.
        if ((sequence & 1) != 0 || lockSequence.load() != sequence)
            return timeSource();

        lockSequenceSeen = sequence;
        core.lock (positionMs, clockMs);
    }

    const auto rateIndex = frameRateIndex.load();
    core.tick (timeSource(), rateIndex, outputs);
    return core.nextDueMs (rateIndex);
}

//==============================================================================
void TimecodeGeneratorHiRes::CallbackOutputs::frame (const Timecode& time, int rateIndex)
{
    if (owner.onFrame)
        owner.onFrame ((juce::uint8) time.frames, (juce::uint8) time.seconds, (juce::uint8) time.minutes, (juce::uint8) time.hours, (juce::uint8) rateIndex);
}

void TimecodeGeneratorHiRes::CallbackOutputs::fullFrame (const Timecode& time, int rateIndex)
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
