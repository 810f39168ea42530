#pragma once

#include <juce_core/juce_core.h>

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
    std::vector<Datagram> receiveFor (double durationMs)
    {
        std::vector<Datagram> datagrams;
        const auto endMs = juce::Time::getMillisecondCounterHiRes() + durationMs;

        for (auto now = juce::Time::getMillisecondCounterHiRes(); now < endMs; now = juce::Time::getMillisecondCounterHiRes())
        {
            if (socket.waitUntilReady (true, juce::jmax (1, (int) (endMs - now))) != 1)
                continue;

            juce::uint8 buffer[64];
            const auto size = socket.read (buffer, (int) sizeof (buffer), false);

            if (size > 0)
                datagrams.push_back ({ { buffer, buffer + size }, juce::Time::getMillisecondCounterHiRes() });
        }

        return datagrams;
    }

private:
    juce::DatagramSocket socket { false };
    bool bound = false;
};
