#pragma once

#include "Timecode.h"
#include "UserBits.h"

#include <array>
#include <cstdint>

namespace mirelka
{

/** Bytes of the timecode messages the plug-in sends, built from plain field values. */
namespace TimecodeMessages
{
/** MTC quarter frame: F1, piece * 16 + nibble. */
std::array<std::uint8_t, 2> mtcQuarterFrame (int piece, int nibble) noexcept;

/** MTC full frame: F0 7F 7F 01 01 hr mn sc fr F7, with the rate code in bits 5-6 of hr. */
std::array<std::uint8_t, 10> mtcFullFrame (const Timecode& time, FrameRateIndex rateIndex) noexcept;

/** MTC user bits: F0 7F 7F 01 02, binary groups 1 to 8 a nibble each, then the format code
    of the binary group flags (BGF2 above BGF0: 2 for a date and time zone), F7.
*/
std::array<std::uint8_t, 15> mtcUserBits (const UserBits& bits) noexcept;

/** MMC Locate to a target, for all devices: F0 7F 7F 06 44 06 01 hr mn sc fr 00 F7. */
std::array<std::uint8_t, 13> mmcLocate (const Timecode& time, FrameRateIndex rateIndex) noexcept;

/** Hours with the two-bit rate code above them, as MTC and MMC carry them. */
std::uint8_t hoursWithRateCode (int hours, FrameRateIndex rateIndex) noexcept;
} // namespace TimecodeMessages

} // namespace mirelka
