#include "MtcMessageRead.h"

#include <algorithm>

namespace mirelka
{
namespace
{
using Kind = MtcMessageRead::Kind;

/** A System Exclusive message of real-time MTC, of a sub-ID (01 full frame, 02 user bits),
    for any device.
*/
bool isMtcSysEx (const std::uint8_t* bytes, std::size_t size, std::uint8_t subId) noexcept
{
    return size >= 6 && bytes[0] == 0xf0 && bytes[1] == 0x7f && bytes[3] == 0x01 && bytes[4] == subId;
}

bool dataBytesOnly (const std::uint8_t* first, const std::uint8_t* end) noexcept
{
    return std::all_of (first, end, [] (std::uint8_t byte)
                        { return byte < 0x80; });
}
} // namespace

MtcMessageRead readMtcMessage (const std::uint8_t* bytes, std::size_t size) noexcept
{
    MtcMessageRead read;

    if (bytes == nullptr || size == 0)
        return read;

    if (bytes[0] == 0xf1)
    {
        read.kind = size == 2 && bytes[1] < 0x80 ? Kind::quarterFrame : Kind::malformed;
        read.piece = size == 2 ? bytes[1] >> 4 : 0;
        read.nibble = size == 2 ? bytes[1] & 0xf : 0;
        return read;
    }

    if (isMtcSysEx (bytes, size, 0x01))
    {
        if (size != 10 || bytes[9] != 0xf7 || ! dataBytesOnly (bytes + 5, bytes + 9))
        {
            read.kind = Kind::malformed;
            return read;
        }

        // The hours byte carries the rate code above them: 24, 25, 29.97 drop-frame, 30.
        read.rate = (FrameRateIndex) ((bytes[5] >> 5) & 3);
        read.time = { bytes[5] & 0x1f, bytes[6], bytes[7], bytes[8] };
        read.kind = existsAtRate (read.time, read.rate) ? Kind::fullFrame : Kind::malformed;
        return read;
    }

    if (isMtcSysEx (bytes, size, 0x02))
    {
        if (size != 15 || bytes[14] != 0xf7 || ! dataBytesOnly (bytes + 5, bytes + 14))
        {
            read.kind = Kind::malformed;
            return read;
        }

        for (std::size_t group = 0; group < read.userBits.groups.size(); ++group)
            read.userBits.groups[group] = (std::uint8_t) (bytes[5 + group] & 0xf);

        // The binary group flags' code: 2, BGF2 alone, for a date and time zone.
        read.userBits.dateAndTimeZone = bytes[13] == 0x02;
        read.kind = Kind::userBits;
    }

    return read;
}

} // namespace mirelka
