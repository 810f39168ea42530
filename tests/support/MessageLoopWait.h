#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Runs the message loop until the condition holds, looking every 20 ms. The limit is one a
    test should never reach, also on a busy machine: it only ends a test whose event never
    comes. True when the condition held.
*/
inline bool runMessageLoopUntil (const std::function<bool()>& condition, double limitMs = 10000.0)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + limitMs;

    while (! condition() && juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    return condition();
}
