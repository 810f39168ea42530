#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

/** An ArtTimeCode packet as a receiver reads it. */
struct ArtTimeCode
{
    int streamId = 0;
    int hours = 0, minutes = 0, seconds = 0, frames = 0;
    int type = 0; ///< 0 Film (24), 1 EBU (25), 2 DF (29.97), 3 SMPTE (30)

    /** Frames since midnight, counted at the type's frames per second. */
    int label() const { return ((hours * 60 + minutes) * 60 + seconds) * framesPerSecond() + frames; }

    int framesPerSecond() const { return std::array { 24, 25, 30, 30 }[(std::size_t) type]; }
};

/** The packet's timecode, when the bytes are an ArtTimeCode packet that a strict receiver
    takes: 19 bytes, "Art-Net" and a zero, OpTimeCode (0x9700, low byte first), protocol
    version 14, a type Art-Net defines and a time that exists at its rate.
*/
inline std::optional<ArtTimeCode> readArtTimeCode (const std::vector<std::uint8_t>& bytes)
{
    constexpr std::array<std::uint8_t, 12> header { 'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x97, 0, 14 };

    if (bytes.size() != 19 || ! std::equal (header.begin(), header.end(), bytes.begin()) || bytes[18] > 3)
        return std::nullopt;

    const ArtTimeCode packet { bytes[13], bytes[17], bytes[16], bytes[15], bytes[14], bytes[18] };
    const auto droppedLabel = packet.type == 2 && packet.seconds == 0 && packet.frames < 2 && packet.minutes % 10 != 0;

    if (packet.hours > 23 || packet.minutes > 59 || packet.seconds > 59 || packet.frames >= packet.framesPerSecond() || droppedLabel)
        return std::nullopt;

    return packet;
}

/** The label of a whole ArtTimeCode packet at 25 fps; -1 for anything else. */
inline int label25Of (const std::vector<std::uint8_t>& bytes)
{
    const auto packet = readArtTimeCode (bytes);
    return packet.has_value() && packet->type == 1 ? packet->label() : -1;
}
