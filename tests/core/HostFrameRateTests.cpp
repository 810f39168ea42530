#include "core/timecode/HostFrameRate.h"

#include <gtest/gtest.h>

using namespace mirelka;

TEST (CoreHostFrameRate, EachHostRateCarriesItsTimecodeOrNone)
{
    struct Case
    {
        HostFrameRate host;
        std::optional<FrameRateIndex> used;
    };

    constexpr auto none = std::nullopt;
    const Case cases[] = {
        { { 24, false, false }, 0 },
        { { 25, false, false }, 1 },
        { { 30, false, false }, 3 },
        { { 30, true, false }, 2 },
        { { 30, true, true }, 2 },
        { { 30, false, true }, 5 },
        { { 24, false, true }, 4 },
        { { 48, false, false }, 0 },
        { { 50, false, false }, 1 },
        { { 60, false, false }, 3 },
        { { 60, true, false }, 2 },
        { { 60, true, true }, 2 },
        { { 60, false, true }, 5 },
        { { 48, false, true }, 4 },
        { { 0, false, false }, none },
        { { -30, false, false }, none },
        { { 100, false, false }, none },
        { { 120, false, false }, none },
        { { 25, false, true }, none },
        { { 50, false, true }, none },
        { { 24, true, false }, none },
        { { 25, true, false }, none },
        { { 29, false, false }, none },
        { { 15, false, false }, none },
    };

    for (const auto& c : cases)
        EXPECT_EQ (timecodeRateOfHost (c.host), c.used) << c.host.baseFps << (c.host.dropFrame ? " drop" : "") << (c.host.pullDown ? " pull-down" : "");
}

TEST (CoreHostFrameRate, TheWindowSaysWhyTheHostRateIsNotFollowed)
{
    EXPECT_EQ (whyHostRateIsNotFollowed (std::nullopt), "The host reports no frame rate");
    EXPECT_EQ (whyHostRateIsNotFollowed (HostFrameRate { 0, false, false }), "The host reports no frame rate");
    EXPECT_EQ (whyHostRateIsNotFollowed (HostFrameRate { 100, false, false }), "The host's 100 fps has no timecode form");
    EXPECT_EQ (whyHostRateIsNotFollowed (HostFrameRate { 25, false, true }), "The host's 24.975 fps has no timecode form");
    EXPECT_EQ (whyHostRateIsNotFollowed (HostFrameRate { 120, false, true }), "The host's 119.88 fps has no timecode form");
    EXPECT_EQ (whyHostRateIsNotFollowed (HostFrameRate { 24, true, false }), "The host's 24 drop-frame fps has no timecode form");
    EXPECT_EQ (whyHostRateIsNotFollowed (HostFrameRate { 60, true, true }), "");
}
