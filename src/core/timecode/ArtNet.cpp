#include "ArtNet.h"

#include <algorithm>

namespace mirelka
{

bool isValidOctet (std::string_view text) noexcept
{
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

} // namespace mirelka
