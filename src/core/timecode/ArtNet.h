#pragma once

#include "Timecode.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace mirelka
{

/** The Art-Net port every ArtTimeCode packet goes to. */
inline constexpr int artNetPort = 6454;

/** One piece of a dotted IPv4 address: one to three digits, no leading zero, below 256. */
bool isValidOctet (std::string_view text) noexcept;

/** A dotted IPv4 address of four valid octets (host byte order), or nothing. */
std::optional<std::uint32_t> parseArtNetAddress (std::string_view text) noexcept;

/** The 19-byte ArtTimeCode packet (OpTimeCode, protocol version 14).

    Its Type is the SMPTE rate code of the index: 0 Film (24 and 23.976), 1 EBU (25),
    2 DF (29.97 drop-frame), 3 SMPTE (30 and 29.97 non-drop). Art-Net defines no other
    types, and strict receivers drop a packet that carries one.
*/
std::array<std::uint8_t, 19> artNetTimeCodePacket (std::uint8_t streamId, const Timecode& time, FrameRateIndex rateIndex) noexcept;

} // namespace mirelka
