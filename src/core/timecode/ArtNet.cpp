/*
 * Turns dotted IPv4 text into a number and converts timecode to and from ArtTimeCode datagrams.
 * Address parsing passes each piece through the octet check before folding it into the result.
 * Writer and reader share one byte layout, with the stream at byte 13 and the time and type in
 * bytes 14 to 18. The reader narrows a datagram's kind in stages and tests the time against its
 * rate last.
 */
#include "ArtNet.h"

#include <algorithm>

namespace mirelka
{

bool isValidOctet (std::string_view text) noexcept
{
    // Three digits at most keep the sum below 1000, so it cannot overflow. A lone "0" passes,
    // while "01" is refused.
    if (text.empty() || text.size() > 3 || (text.size() > 1 && text.front() == '0'))
        return false;

    int value = 0;

    for (const auto c : text)
    {
        if (c < '0' || c > '9')
            return false;

        value = value * 10 + (c - '0');
    }

    return value < 256;
}

std::optional<std::uint32_t> parseArtNetAddress (std::string_view text) noexcept
{
    if (text.empty() || std::count (text.begin(), text.end(), '.') != 3)
        return std::nullopt;

    std::uint32_t address = 0;
    int pieces = 0;

    // Empty pieces are skipped, so that "1..2.3" counts three pieces and fails.
    for (std::size_t start = 0; start <= text.size();)
    {
        // The last piece has no dot after it: find gives npos, which min cuts to the text's end,
        // and start then passes the size and ends the loop.
        const auto end = std::min (text.find ('.', start), text.size());
        const auto piece = text.substr (start, end - start);
        start = end + 1;

        if (piece.empty())
            continue;

        if (! isValidOctet (piece) || ++pieces > 4)
            return std::nullopt;

        std::uint32_t value = 0;

        for (const auto c : piece)
            value = value * 10 + (std::uint32_t) (c - '0');

        address = (address << 8) | value;
    }

    if (pieces != 4)
        return std::nullopt;

    return address;
}

std::array<std::uint8_t, 19> artNetTimeCodePacket (std::uint8_t streamId, const Timecode& time, FrameRateIndex rateIndex) noexcept
{
    return {
        'A',
        'r',
        't',
        '-',
        'N',
        'e',
        't',
        0, // ID
        0x00,
        0x97, // OpTimeCode, low byte first
        0,
        14, // protocol version
        0, // filler
        streamId,
        (std::uint8_t) time.frames,
        (std::uint8_t) time.seconds,
        (std::uint8_t) time.minutes,
        (std::uint8_t) time.hours,
        (std::uint8_t) smpteRateCode (rateIndex),
    };
}

ArtNetTimeCodeRead readArtNetTimeCode (const std::uint8_t* bytes, std::size_t size) noexcept
{
    constexpr std::array<std::uint8_t, 8> id { 'A', 'r', 't', '-', 'N', 'e', 't', 0 };
    ArtNetTimeCodeRead read;

    // Ten bytes cover the ID and the opcode read next; anything shorter stays notArtNet, even with
    // a correct ID.
    if (bytes == nullptr || size < 10 || ! std::equal (id.begin(), id.end(), bytes))
        return read;

    // OpTimeCode, 0x9700, low byte first.
    if (bytes[8] != 0x00 || bytes[9] != 0x97)
    {
        read.kind = ArtNetDatagram::otherArtNet;
        return read;
    }

    const auto protocolVersion = size >= 12 ? bytes[10] << 8 | bytes[11] : 0;

    if (size < 19 || protocolVersion < 14)
    {
        read.kind = ArtNetDatagram::malformed;
        return read;
    }

    // Type 0 Film, 1 EBU, 2 DF (29.97 drop-frame), 3 SMPTE.
    constexpr std::array<FrameRateIndex, 4> rateOfType { 0, 1, 2, 3 };
    const auto type = bytes[18];
    // The packet runs from frames at byte 14 up to hours at byte 17, the reverse of Timecode's
    // field order.
    const Timecode time { bytes[17], bytes[16], bytes[15], bytes[14] };

    if (type >= rateOfType.size())
    {
        read.kind = ArtNetDatagram::outOfRange;
        return read;
    }

    const auto rate = rateOfType[type];

    if (! existsAtRate (time, rate))
    {
        read.kind = ArtNetDatagram::outOfRange;
        return read;
    }

    read.kind = ArtNetDatagram::timeCode;
    read.streamId = bytes[13];
    read.time = time;
    read.rate = rate;
    return read;
}

} // namespace mirelka
