#include "core/engine/BlockTimecode.h"

#include <gtest/gtest.h>

#include <limits>

using namespace mirelka;

TEST (CoreBlockTimecode, TheProjectGivesRateAndStartWhileFollowed)
{
    struct Case
    {
        const char* name;
        HostBlock host;
        TimecodeSettings settings;
        BlockTimecode expected;
    };

    const auto chosen25 = FrameRateChoice::of (1);
    const auto storedDropFrameWithoutFlag = FrameRateChoice::of (2).withIndex (2, false);
    const HostFrameRate host30 { 30, false, false };
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    const Case cases[] = {
        { "the chosen rate, the start time left out", { 10.0, host30, 3570.0 }, { chosen25, false }, { chosen25, 10.0, 10.0, false } },
        { "the project's rate and start", { 10.0, host30, 3570.0 }, { chosen25, true }, { FrameRateChoice::of (3), 3580.0, 3580.0, true } },
        { "a double rate carries its half's timecode", { 0.5, HostFrameRate { 60, true, true }, 0.0 }, { chosen25, true }, { FrameRateChoice::of (2), 0.5, 0.5, true } },
        { "no rate from the host: the chosen one", { 2.0, std::nullopt, 0.0 }, { chosen25, true }, { chosen25, 2.0, 2.0, false } },
        { "a rate without timecode: the chosen one, the start kept", { 2.0, HostFrameRate { 100, false, false }, 60.0 }, { chosen25, true }, { chosen25, 62.0, 62.0, false } },
        { "the offset at the host's pulled-down rate", { 1.0, HostFrameRate { 24, false, true }, 0.0 }, { chosen25, true, true, 1000 }, { FrameRateChoice::of (4), 1.0, 2.001, true } },
        { "the offset at the chosen rate", { 1.0, host30, 0.0 }, { chosen25, false, true, -1000 }, { chosen25, 1.0, 0.0, false } },
        { "a start time that is no number", { 1.0, host30, nan }, { chosen25, true }, { FrameRateChoice::of (3), 1.0, 1.0, true } },
        { "a stored choice kept whole", { 1.0, host30, 0.0 }, { storedDropFrameWithoutFlag, false }, { storedDropFrameWithoutFlag, 1.0, 1.0, false } },
    };

    for (const auto& c : cases)
    {
        const auto timecode = timecodeOfBlock (c.host, c.settings);
        EXPECT_EQ (timecode.rate, c.expected.rate) << c.name;
        EXPECT_EQ (timecode.rateFromHost, c.expected.rateFromHost) << c.name;
        EXPECT_DOUBLE_EQ (timecode.position, c.expected.position) << c.name;
        EXPECT_DOUBLE_EQ (timecode.hostPosition, c.expected.hostPosition) << c.name;
    }
}

TEST (CoreBlockTimecode, TheOutputsRunForAPlayingOrAHeldTransportOrATest)
{
    struct Case
    {
        bool playing, offline, still, testOn;
        TimecodeSource source;
    };

    const Case cases[] = {
        { true, false, false, false, TimecodeSource::host },
        { true, true, true, false, TimecodeSource::host },
        { false, false, false, false, TimecodeSource::none },
        { false, false, true, false, TimecodeSource::still },
        { false, true, true, false, TimecodeSource::none },
        { false, false, true, true, TimecodeSource::test },
        { true, false, false, true, TimecodeSource::host },
        { false, true, false, true, TimecodeSource::none },
    };

    // A test has its own rate and position, which neither the project nor the offset moves.
    const TestBlock test { 3600.5, FrameRateChoice::of (2) };

    for (const auto& c : cases)
    {
        HostBlock host;
        host.seconds = 10.0;
        host.frameRate = HostFrameRate { 25, false, false };
        host.playing = c.playing;
        host.offline = c.offline;
        TimecodeSettings settings { FrameRateChoice::of (0), true, true, 1000, c.still };

        if (c.testOn)
            settings.test = test;

        const auto timecode = timecodeOfBlock (host, settings);
        const auto testing = c.source == TimecodeSource::test;
        EXPECT_EQ (timecode.source, c.source) << c.playing << c.offline << c.still << c.testOn;
        EXPECT_EQ (timecode.rate, testing ? test.rate : FrameRateChoice::of (1)) << c.playing << c.offline << c.still << c.testOn;
        EXPECT_DOUBLE_EQ (timecode.position, testing ? test.seconds : 11.0) << c.playing << c.offline << c.still << c.testOn;
        EXPECT_DOUBLE_EQ (timecode.hostPosition, 10.0);
    }
}
