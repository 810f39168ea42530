#include "core/timecode/UserBits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using namespace mirelka;

TEST (CoreUserBits, TheSettingIsNoneEightHexDigitsOrADateWithATimeZone)
{
    using Groups = std::array<std::uint8_t, 8>;

    struct Case
    {
        const char* text;
        bool taken;
        std::optional<UserBits> bits;
        const char* shown;
        const char* refusal;
    };

    const auto notUserBits = "Type eight hex digits, or a date such as 2026-12-13 +01:00";
    const auto noZone = "SMPTE 309M has no code for this time zone";

    const Case cases[] = {
        { "", true, std::nullopt, "", "" },
        { "  ", true, std::nullopt, "", "" },
        { "0a1B2c3D", true, UserBits { Groups { 0, 0xa, 1, 0xb, 2, 0xc, 3, 0xd }, false }, "0A1B2C3D", "" },
        { " FFFFFFFF ", true, UserBits { Groups { 15, 15, 15, 15, 15, 15, 15, 15 }, false }, "FFFFFFFF", "" },
        // Day, month and year of the century, a digit a group, then the zone's code.
        { "2026-12-13 +01:00", true, UserBits { Groups { 3, 1, 2, 1, 6, 2, 5, 2 }, true }, "2026-12-13 +01:00", "" },
        { "2026-12-13", true, UserBits { Groups { 3, 1, 2, 1, 6, 2, 0, 0 }, true }, "2026-12-13 +00:00", "" },
        { "1999-02-01-05:00", true, UserBits { Groups { 1, 0, 2, 0, 9, 9, 5, 0 }, true }, "1999-02-01 -05:00", "" },
        { "2024-02-29 +05:30", true, UserBits { Groups { 9, 2, 2, 0, 4, 2, 0xa, 3 }, true }, "2024-02-29 +05:30", "" },
        { "2000-01-01 +12:45", true, UserBits { Groups { 1, 0, 1, 0, 0, 0, 2, 3 }, true }, "2000-01-01 +12:45", "" },
        { "2023-02-29", false, std::nullopt, "", "There is no such date" },
        { "2100-02-29", false, std::nullopt, "", "There is no such date" },
        { "2026-13-01", false, std::nullopt, "", "There is no such date" },
        { "2026-04-31", false, std::nullopt, "", "There is no such date" },
        { "2026-12-00", false, std::nullopt, "", "There is no such date" },
        { "2026-12-13 +05:45", false, std::nullopt, "", noZone },
        { "2026-12-13 +14:00", false, std::nullopt, "", noZone },
        { "2026-12-13 +01:60", false, std::nullopt, "", notUserBits },
        { "2026-12-13 01:00", false, std::nullopt, "", notUserBits },
        { "0A1B2C3", false, std::nullopt, "", notUserBits },
        { "0A1B2C3D4", false, std::nullopt, "", notUserBits },
        { "0A1B2C3G", false, std::nullopt, "", notUserBits },
        { "13.12.2026", false, std::nullopt, "", notUserBits },
    };

    for (const auto& c : cases)
    {
        const auto reading = readUserBits (c.text);
        EXPECT_EQ (reading.taken, c.taken) << c.text;
        EXPECT_EQ (reading.bits, c.bits) << c.text;
        EXPECT_EQ (reading.text, c.shown) << c.text;
        EXPECT_EQ (reading.refusal, c.refusal) << c.text;

        if (reading.bits.has_value())
        {
            EXPECT_EQ (UserBits::unpacked (reading.bits->packed()), reading.bits) << c.text;
        }
    }

    EXPECT_EQ (UserBits::unpacked (0), std::nullopt);
}

TEST (CoreUserBits, EveryZoneOfTheTableHasItsOwnCode)
{
    std::set<int> codes;
    auto zones = 0;

    for (auto minutes = -24 * 60; minutes <= 24 * 60; minutes += 15)
    {
        if (const auto code = timeZoneCode (minutes))
        {
            ++zones;
            codes.insert (*code);
            EXPECT_LT (*code, 0x40) << minutes;
            // Whole hours (and +12:45) are BCD; the half hours take the low digits BCD never has.
            EXPECT_EQ ((*code & 0xf) > 9, std::abs (minutes % 60) == 30) << minutes;
        }
    }

    EXPECT_EQ (zones, 51);
    EXPECT_EQ ((int) codes.size(), zones);
    EXPECT_EQ (timeZoneCode (-30), 0x0a);
    EXPECT_EQ (timeZoneCode (30), 0x3f);
    EXPECT_EQ (timeZoneCode (-570), 0x1d);
}
