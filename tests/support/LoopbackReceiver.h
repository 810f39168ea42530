#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <limits>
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

            juce::uint8 buffer[64];
            const auto size = socket.read (buffer, (int) sizeof (buffer), false);

            if (size > 0)
            {
                datagrams.push_back ({ { buffer, buffer + size }, juce::Time::getMillisecondCounterHiRes() });
                quietEndMs = datagrams.back().atMs + quietMs;
            }
        }

        return datagrams;
    }

    juce::DatagramSocket socket { false };
    bool bound = false;
};
