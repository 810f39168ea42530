#include "ArtNetSender.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>

ArtNetSender::ArtNetSender() = default;

void ArtNetSender::setDestination (const juce::String& address)
{
    const auto parsed = mirelka::parseArtNetAddress (address.toStdString());
    destination = parsed.has_value() ? (validFlag | *parsed) : noDestination;
}

bool ArtNetSender::send (juce::uint8 streamId, const mirelka::Timecode& time, mirelka::FrameRateIndex rateIndex) noexcept
{
    const auto target = destination.load();

    if ((target & validFlag) == 0)
        return false;

    const auto handle = socket.getRawSocketHandle();

    if (handle < 0)
    {
        lastSendError.store (EBADF, std::memory_order_relaxed);
        return false;
    }

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons ((std::uint16_t) mirelka::artNetPort);
    address.sin_addr.s_addr = htonl ((std::uint32_t) target);

    const auto packet = mirelka::artNetTimeCodePacket (streamId, time, rateIndex);
    const auto sent = ::sendto (handle, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == (ssize_t) packet.size();
    lastSendError.store (sent ? 0 : errno, std::memory_order_relaxed);
    return sent;
}
