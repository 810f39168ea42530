#pragma once

#include "core/timecode/ArtNet.h"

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
    takes (the reader's own reading): "Art-Net" and a zero, OpTimeCode (0x9700, low byte
    first), protocol version 14 or later, a type Art-Net defines and a time that exists at
    its rate.
*/
inline std::optional<ArtTimeCode> readArtTimeCode (const std::vector<std::uint8_t>& bytes)
{
    const auto read = mirelka::readArtNetTimeCode (bytes.data(), bytes.size());

    if (read.kind != mirelka::ArtNetDatagram::timeCode)
        return std::nullopt;

    const auto& time = read.time;
    return ArtTimeCode { read.streamId, time.hours, time.minutes, time.seconds, time.frames, mirelka::smpteRateCode (read.rate) };
}

/** The label of a whole ArtTimeCode packet at 25 fps; -1 for anything else. */
inline int label25Of (const std::vector<std::uint8_t>& bytes)
{
    const auto packet = readArtTimeCode (bytes);
    return packet.has_value() && packet->type == 1 ? packet->label() : -1;
}
