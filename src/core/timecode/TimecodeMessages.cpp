#include "TimecodeMessages.h"

namespace mirelka::TimecodeMessages
{
namespace
{
std::uint8_t byteOf (int value) noexcept { return (std::uint8_t) (value & 0x7f); }
} // namespace

std::uint8_t hoursWithRateCode (int hours, FrameRateIndex rateIndex) noexcept
{
    return (std::uint8_t) ((smpteRateCode (rateIndex) << 5) | (hours & 0x1f));
}

std::array<std::uint8_t, 2> mtcQuarterFrame (int piece, int nibble) noexcept
{
    return { 0xf1, (std::uint8_t) (((piece & 7) << 4) | (nibble & 0xf)) };
}

std::array<std::uint8_t, 10> mtcFullFrame (const Timecode& time, FrameRateIndex rateIndex) noexcept
{
    return { 0xf0, 0x7f, 0x7f, 0x01, 0x01, hoursWithRateCode (time.hours, rateIndex), byteOf (time.minutes), byteOf (time.seconds), byteOf (time.frames), 0xf7 };
}

std::array<std::uint8_t, 15> mtcUserBits (const UserBits& bits) noexcept
{
    std::array<std::uint8_t, 15> message { 0xf0, 0x7f, 0x7f, 0x01, 0x02 };

    for (std::size_t group = 0; group < bits.groups.size(); ++group)
        message[5 + group] = (std::uint8_t) (bits.groups[group] & 0xf);

    message[13] = bits.dateAndTimeZone ? 0x02 : 0x00;
    message[14] = 0xf7;
    return message;
}

std::array<std::uint8_t, 13> mmcLocate (const Timecode& time, FrameRateIndex rateIndex) noexcept
{
    return { 0xf0, 0x7f, 0x7f, 0x06, 0x44, 0x06, 0x01, hoursWithRateCode (time.hours, rateIndex), byteOf (time.minutes), byteOf (time.seconds), byteOf (time.frames), 0x00, 0xf7 };
}

} // namespace mirelka::TimecodeMessages
