#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

/** Receives Art-Net datagrams on one loopback address of the test's own, port 6454, so
    that tests receiving at once do not see each other's packets.
*/
class LoopbackReceiver final
{
public:
    struct Datagram
    {
        std::vector<juce::uint8> bytes;
        double atMs = 0; ///< clock reading when it was read
    };

    explicit LoopbackReceiver (const juce::String& loopbackAddress)
    {
        bound = socket.bindToPort (6454, loopbackAddress);
    }

    bool isBound() const { return bound; }

    /** Reads every datagram that arrives within the next durationMs. */
    std::vector<Datagram> receiveFor (double durationMs) { return receive (durationMs, SIZE_MAX, infinity); }

    /** Reads until count datagrams arrived, or limitMs passed: a limit a test should never
        reach, which only ends one whose packets never come.
    */
    std::vector<Datagram> receiveAtLeast (std::size_t count, double limitMs = 10000.0) { return receive (limitMs, count, infinity); }

    /** Reads until none arrived for quietMs, or limitMs passed: what was still on its way. */
    std::vector<Datagram> receiveUntilQuiet (double quietMs = 100.0, double limitMs = 5000.0) { return receive (limitMs, SIZE_MAX, quietMs); }

    /** Reads while the sender works, until finished() holds, then what arrived by then: a
        window as long as the sending, however long a busy machine takes. The limit only
        ends a test whose sender never finishes.
    */
    std::vector<Datagram> receiveUntilFinished (const std::function<bool()>& finished, double limitMs = 60000.0)
    {
        std::vector<Datagram> datagrams;
        const auto endMs = juce::Time::getMillisecondCounterHiRes() + limitMs;

        while (! finished() && juce::Time::getMillisecondCounterHiRes() < endMs)
            for (auto& datagram : receive (20.0, SIZE_MAX, infinity))
                datagrams.push_back (std::move (datagram));

        while (socket.waitUntilReady (true, 0) == 1)
            if (auto datagram = readOne())
                datagrams.push_back (std::move (*datagram));

        return datagrams;
    }

private:
    static constexpr double infinity = std::numeric_limits<double>::infinity();

    std::vector<Datagram> receive (double limitMs, std::size_t enough, double quietMs)
    {
        std::vector<Datagram> datagrams;
        const auto startMs = juce::Time::getMillisecondCounterHiRes();
        const auto limitEndMs = startMs + limitMs;
        auto quietEndMs = startMs + quietMs;

        for (auto now = startMs; now < std::min (limitEndMs, quietEndMs) && datagrams.size() < enough; now = juce::Time::getMillisecondCounterHiRes())
        {
            if (socket.waitUntilReady (true, juce::jmax (1, (int) std::min (1000.0, std::min (limitEndMs, quietEndMs) - now))) != 1)
                continue;

            if (auto datagram = readOne())
            {
                datagrams.push_back (std::move (*datagram));
                quietEndMs = datagrams.back().atMs + quietMs;
            }
        }

        return datagrams;
    }

    /** The datagram waiting to be read, stamped now. */
    std::optional<Datagram> readOne()
    {
        juce::uint8 buffer[64];
        const auto size = socket.read (buffer, (int) sizeof (buffer), false);

        if (size <= 0)
            return std::nullopt;

        return Datagram { { buffer, buffer + size }, juce::Time::getMillisecondCounterHiRes() };
    }

    juce::DatagramSocket socket { false };
    bool bound = false;
};

/** The period at which datagrams arrived, in milliseconds: the slope of the straight line
    that fits their arrival times best, which a single late one moves by little, so that a
    few frames tell 24 fps (41.7 ms) from 25 (40 ms).
*/
inline double arrivalPeriodMs (const std::vector<LoopbackReceiver::Datagram>& datagrams)
{
    const auto n = (double) datagrams.size();
    auto sumIndex = 0.0, sumTime = 0.0, sumIndexTime = 0.0, sumIndexSquared = 0.0;

    for (std::size_t i = 0; i < datagrams.size(); ++i)
    {
        const auto x = (double) i, y = datagrams[i].atMs - datagrams.front().atMs;
        sumIndex += x;
        sumTime += y;
        sumIndexTime += x * y;
        sumIndexSquared += x * x;
    }

    return (n * sumIndexTime - sumIndex * sumTime) / (n * sumIndexSquared - sumIndex * sumIndex);
}
