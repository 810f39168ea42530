#pragma once

#include "Timecode.h"

#include <array>
#include <cstddef>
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

/** What a datagram that came to the Art-Net port is to a receiver of timecode. */
enum class ArtNetDatagram : std::uint8_t
{
    timeCode, ///< an ArtTimeCode packet a strict receiver takes
    otherArtNet, ///< an Art-Net packet of another kind (a poll, DMX, ...)
    notArtNet, ///< no Art-Net packet at all
    malformed, ///< an ArtTimeCode packet cut short, or of a protocol before version 14
    outOfRange ///< an ArtTimeCode packet of a type Art-Net defines not, or a time its rate has not
};

/** A datagram as a receiver of timecode reads it; the stream, time and rate only of
    ArtNetDatagram::timeCode. Its Type gives the rate: Film is read as 24, SMPTE as 30 (the
    packets do not tell 23.976 or 29.97 non-drop from them).
*/
struct ArtNetTimeCodeRead
{
    ArtNetDatagram kind = ArtNetDatagram::notArtNet;
    std::uint8_t streamId = 0;
    Timecode time;
    FrameRateIndex rate = 1;
};

/** Reads a datagram that came to the Art-Net port. Bytes past an ArtTimeCode packet's 19
    are left, as later versions of the protocol may add some.
*/
ArtNetTimeCodeRead readArtNetTimeCode (const std::uint8_t* bytes, std::size_t size) noexcept;

} // namespace mirelka
