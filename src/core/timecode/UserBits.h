#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirelka
{

/** The 32 user bits that every LTC frame carries, as eight binary groups of four bits, and
    whether they hold a date and time zone laid out as SMPTE 309M does (two-digit year), which
    the frame's binary group flags then say.
*/
struct UserBits
{
    std::array<std::uint8_t, 8> groups {}; ///< binary groups 1 to 8, four bits each
    bool dateAndTimeZone = false;

    /** Packed into one word, for the threads that send them: groups 1 to 8 from the lowest
        nibble up, the date flag above them, and a bit that says they are set.
    */
    std::uint64_t packed() const noexcept;

    /** The user bits of a packed word; none for the word of no user bits (0). */
    static std::optional<UserBits> unpacked (std::uint64_t word) noexcept;

    friend bool operator== (const UserBits&, const UserBits&) = default;
};

/** The user-bits setting as typed or stored, read: nothing (or white space) for none,
    eight hex digits (the first is group 1), or a date YYYY-MM-DD with an optional time zone
    +HH:MM or -HH:MM (+00:00 when none is given) that SMPTE 309M can code.
*/
struct UserBitsReading
{
    bool taken = false; ///< the text is a setting; refusal says why not
    std::optional<UserBits> bits; ///< none for no user bits
    std::string text; ///< what was taken, written as the window shows it
    std::string refusal;
};

UserBitsReading readUserBits (std::string_view text);

/** The time zones SMPTE 309M codes, in minutes east of Greenwich, with their six-bit codes. */
std::optional<int> timeZoneCode (int minutesEast) noexcept;

} // namespace mirelka
