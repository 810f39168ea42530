#pragma once

#include "../core/timecode/ArtNet.h"

#include <juce_core/juce_core.h>

#include <atomic>

/** Sends ArtTimeCode packets over UDP to one IPv4 destination.

    The destination is set as text on the message thread and published as a number, so
    that the clock thread sends without locks, without allocating and without ever
    asking the system's name resolver: text that is no dotted IPv4 address sends nothing.
*/
class ArtNetSender final
{
public:
    /** Creates the socket, with broadcasting allowed. [message thread] */
    ArtNetSender();

    /** Sends to this address from the next packet on. [message thread] */
    void setDestination (const juce::String& address);

    /** Sends one packet; false when there is no valid destination or the send failed.
        [clock thread]
    */
    bool send (juce::uint8 streamId, const mirelka::Timecode& time, mirelka::FrameRateIndex rateIndex) noexcept;

    /** The system's error number of the last send to a valid destination, 0 when it went
        out (or none was tried): a failing destination shows until a packet gets through.
        [any thread]
    */
    int getLastSendError() const noexcept { return lastSendError.load (std::memory_order_relaxed); }

private:
    static constexpr std::uint64_t noDestination = 0;
    static constexpr std::uint64_t validFlag = std::uint64_t { 1 } << 32;

    juce::DatagramSocket socket { true };
    std::atomic<std::uint64_t> destination { noDestination };
    std::atomic<int> lastSendError { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArtNetSender)
};
