#include "TimecodeGeneratorHiRes.h"

namespace mirelka
{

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

void TimecodeGeneratorHiRes::stopTicking()
{
    if (hiResTimerEnabled.exchange (false))
        juce::HighResolutionTimer::stopTimer();

    threadShouldRun = false;
    stopThread (100);
}

void TimecodeGeneratorHiRes::start (double, int rateIndex)
{
    frameRateIndex = rateIndex;
    running = true;

    if (hiResTimerEnabled)
        juce::HighResolutionTimer::startTimer (1);
}

void TimecodeGeneratorHiRes::stop()
{
    running = false;

    if (hiResTimerEnabled)
        juce::HighResolutionTimer::stopTimer();
}

void TimecodeGeneratorHiRes::run()
{
    while (threadShouldRun && ! threadShouldExit())
    {
        if (tickMutex.try_lock())
        {
            tick();
            tickMutex.unlock();
        }

        juce::Thread::sleep (1);
    }
}

void TimecodeGeneratorHiRes::hiResTimerCallback()
{
    if (tickMutex.try_lock())
    {
        tick();
        tickMutex.unlock();
    }
}

void TimecodeGeneratorHiRes::tick()
{
}

} // namespace mirelka
