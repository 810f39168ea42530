#include "ArtNetSender.h"

#include "SystemSocket.h"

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

    const auto packet = mirelka::artNetTimeCodePacket (streamId, time, rateIndex);
    const auto error = SystemSocket::sendTo (socket.getRawSocketHandle(), packet.data(), packet.size(), (std::uint32_t) target, (std::uint16_t) mirelka::artNetPort);
    lastSendError.store (error, std::memory_order_relaxed);
    return error == 0;
}
