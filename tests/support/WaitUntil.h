#pragma once

#include <chrono>
#include <functional>
#include <thread>

/** Waits until the condition holds, looking every millisecond. The limit is one a test
    should never reach, also on a busy machine: it only ends a test whose event never
    comes. True when the condition held.
*/
inline bool waitUntil (const std::function<bool()>& condition, double limitMs = 10000.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli> (limitMs);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}
