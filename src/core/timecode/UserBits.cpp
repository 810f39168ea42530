#include "UserBits.h"

#include "../text/TextTrim.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace mirelka
{
namespace
{
constexpr std::uint64_t setBit = std::uint64_t { 1 } << 32;
constexpr std::uint64_t dateBit = std::uint64_t { 1 } << 33;

struct TimeZone
{
    int minutesEast;
    std::uint8_t code;
};

/** SMPTE 309M's time zones: whole hours west and east, the half hours between them, and
    Chatham's +12:45. Codes left out are reserved or carry no offset.
*/
constexpr TimeZone timeZones[] = {
    { 0, 0x00 },
    { -60, 0x01 },
    { -120, 0x02 },
    { -180, 0x03 },
    { -240, 0x04 },
    { -300, 0x05 },
    { -360, 0x06 },
    { -420, 0x07 },
    { -480, 0x08 },
    { -540, 0x09 },
    { -600, 0x10 },
    { -660, 0x11 },
    { -720, 0x12 },
    { 780, 0x13 },
    { 720, 0x14 },
    { 660, 0x15 },
    { 600, 0x16 },
    { 540, 0x17 },
    { 480, 0x18 },
    { 420, 0x19 },
    { 360, 0x20 },
    { 300, 0x21 },
    { 240, 0x22 },
    { 180, 0x23 },
    { 120, 0x24 },
    { 60, 0x25 },
    { -30, 0x0a },
    { -90, 0x0b },
    { -150, 0x0c },
    { -210, 0x0d },
    { -270, 0x0e },
    { -330, 0x0f },
    { -390, 0x1a },
    { -450, 0x1b },
    { -510, 0x1c },
    { -570, 0x1d },
    { -630, 0x1e },
    { -690, 0x1f },
    { 690, 0x2a },
    { 630, 0x2b },
    { 570, 0x2c },
    { 510, 0x2d },
    { 450, 0x2e },
    { 390, 0x2f },
    { 330, 0x3a },
    { 270, 0x3b },
    { 210, 0x3c },
    { 150, 0x3d },
    { 90, 0x3e },
    { 30, 0x3f },
    { 765, 0x32 },
};

std::optional<int> hexDigit (char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';

    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;

    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;

    return std::nullopt;
}

/** The number of count decimal digits at text[at], or nothing. */
std::optional<int> digitsAt (std::string_view text, std::size_t at, std::size_t count) noexcept
{
    if (at + count > text.size())
        return std::nullopt;

    auto value = 0;

    for (auto i = at; i < at + count; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;

        value = value * 10 + (text[i] - '0');
    }

    return value;
}

int daysInMonth (int year, int month) noexcept
{
    constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const auto leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

const char* const notUserBits = "Type eight hex digits, or a date such as 2026-12-13 +01:00";

UserBitsReading readHex (std::string_view text)
{
    UserBits bits;

    for (std::size_t i = 0; i < bits.groups.size(); ++i)
        bits.groups[i] = (std::uint8_t) *hexDigit (text[i]);

    std::string canonical;

    for (const auto group : bits.groups)
        canonical += "0123456789ABCDEF"[group];

    return { true, bits, canonical, {} };
}

/** YYYY-MM-DD, then nothing or a time zone: white space, a sign, HH:MM. */
UserBitsReading readDate (std::string_view text)
{
    const auto year = digitsAt (text, 0, 4), month = digitsAt (text, 5, 2), day = digitsAt (text, 8, 2);

    if (! year || ! month || ! day || text[4] != '-' || text[7] != '-')
        return { false, std::nullopt, {}, notUserBits };

    const auto zone = withoutLeadingSpace (text.substr (10));

    auto minutesEast = 0;

    if (! zone.empty())
    {
        const auto hours = digitsAt (zone, 1, 2), minutes = digitsAt (zone, 4, 2);

        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':' || ! hours || ! minutes || *minutes > 59)
            return { false, std::nullopt, {}, notUserBits };

        minutesEast = (zone[0] == '-' ? -1 : 1) * (*hours * 60 + *minutes);
    }

    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth (*year, *month))
        return { false, std::nullopt, {}, "There is no such date" };

    const auto code = timeZoneCode (minutesEast);

    if (! code)
        return { false, std::nullopt, {}, "SMPTE 309M has no code for this time zone" };

    const auto yearOfCentury = *year % 100;
    UserBits bits;
    bits.groups = { (std::uint8_t) (*day % 10), (std::uint8_t) (*day / 10), (std::uint8_t) (*month % 10), (std::uint8_t) (*month / 10), (std::uint8_t) (yearOfCentury % 10), (std::uint8_t) (yearOfCentury / 10), (std::uint8_t) (*code & 0xf), (std::uint8_t) (*code >> 4) };
    bits.dateAndTimeZone = true;

    char canonical[32];
    std::snprintf (canonical, sizeof (canonical), "%04d-%02d-%02d %c%02d:%02d", *year, *month, *day, minutesEast < 0 ? '-' : '+', std::abs (minutesEast) / 60, std::abs (minutesEast) % 60);
    return { true, bits, canonical, {} };
}
} // namespace

std::uint64_t UserBits::packed() const noexcept
{
    auto word = setBit | (dateAndTimeZone ? dateBit : 0);

    for (std::size_t i = 0; i < groups.size(); ++i)
        word |= (std::uint64_t) (groups[i] & 0xf) << (4 * i);

    return word;
}

std::optional<UserBits> UserBits::unpacked (std::uint64_t word) noexcept
{
    if ((word & setBit) == 0)
        return std::nullopt;

    UserBits bits;
    bits.dateAndTimeZone = (word & dateBit) != 0;

    for (std::size_t i = 0; i < bits.groups.size(); ++i)
        bits.groups[i] = (std::uint8_t) ((word >> (4 * i)) & 0xf);

    return bits;
}

UserBitsReading readUserBits (std::string_view text)
{
    const auto setting = trimmed (text);

    if (setting.empty())
        return { true, std::nullopt, {}, {} };

    if (setting.size() == 8 && std::all_of (setting.begin(), setting.end(), [] (char c)
                                            { return hexDigit (c).has_value(); }))
        return readHex (setting);

    return readDate (setting);
}

std::optional<int> timeZoneCode (int minutesEast) noexcept
{
    for (const auto& zone : timeZones)
        if (zone.minutesEast == minutesEast)
            return zone.code;

    return std::nullopt;
}

} // namespace mirelka
