#include "core/timecode/Timecode.h"
#include "core/window/EditorText.h"
#include "support/TimecodeText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace mirelka::EditorText;

TEST (CoreEditorText, TimecodeDisplayInEveryMode)
{
    struct Case
    {
        int label, fps, mode;
        const char* text;
    };

    const Case cases[] = {
        { 90061, 25, 0, "01:00:02.11" },
        { 90061, 25, 1, "01:00:02.44" },
        { 90061, 25, 2, "01:00:02.440" },
        { 90061, 25, 7, "01:00:02" },
        { 108000, 30, 0, "01:00:00.00" }, // drop-frame labels split at 30 too
        { 25 * 86400 - 1, 25, 0, "23:59:59.24" },
        { 25 * 86400, 25, 0, "00:00:00.00" }, // past a day, the time of day again
        { 25 * 86400 + 90061, 25, 0, "01:00:02.11" },
        { 25 * 86400 + 90061, 25, 1, "01:00:02.44" },
        { 30 * 86400 * 3 + 108000, 30, 2, "01:00:00.000" },
        { std::numeric_limits<int>::max(), 25, 0, "04:55:45.22" },
        { -1, 25, 0, "00:00:00.00" }, // before zero: zeros
        { -1, 25, 2, "00:00:00.000" },
        { std::numeric_limits<int>::min(), 24, 3, "00:00:00" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (timecodeDisplay (c.label, c.fps, c.mode), c.text) << c.label << " at " << c.fps << ", mode " << c.mode;

    EXPECT_EQ (labelMillis (90061, 25), 3602440);
}

// The display in frames reads what the outputs send, with "." before the frames: at every
// rate, around midnight, many days on and before zero.
TEST (CoreEditorText, TheDisplayReadsWhatTheOutputsSend)
{
    for (mirelka::FrameRateIndex rate = 0; rate < mirelka::numFrameRates; ++rate)
    {
        const auto fps = mirelka::nominalFps (rate);
        const auto day = fps * 86400;

        for (const auto label : { -fps, 0, day - 1, day, day + 1, 40 * day + 12345, std::numeric_limits<int>::max() })
        {
            auto sent = timecodeText (mirelka::labelToTimecode (label, rate));
            sent[8] = '.';
            EXPECT_EQ (timecodeDisplay (label, fps, 0), sent) << "rate " << rate << ", label " << label;
        }
    }
}

TEST (CoreEditorText, HostClockCarriesTheSignInTheHoursOnly)
{
    EXPECT_EQ (hostClock (0.0), "00:00:00.00");
    EXPECT_EQ (hostClock (-1.5), "00:00:01.50");
    EXPECT_EQ (hostClock (-3700.0), "-1:01:40.00");
    EXPECT_EQ (hostClock (3723.456), "01:02:03.45");
    EXPECT_EQ (hostClock (std::numeric_limits<double>::infinity()), "00:00:00.00");
}

TEST (CoreEditorText, OffsetSplitsIntoFields)
{
    EXPECT_EQ (splitOffset (3723160), (OffsetParts { 1, 2, 3, 0, 160 }));
    EXPECT_EQ (splitOffset (-3300000), (OffsetParts { 0, -55, 0, 0, 0 }));
    EXPECT_EQ (splitOffset (25 * 3600000 + 5), (OffsetParts { 1, 0, 0, 0, 5 })); // hours wrap at 24

    EXPECT_EQ (subFieldValue (480, 0, 25), 12);
    EXPECT_EQ (subFieldValue (480, 0, 30), 14);
    EXPECT_EQ (subFieldValue (485, 1, 25), 49); // halves away from zero
    EXPECT_EQ (subFieldValue (-485, 1, 25), -49);
    EXPECT_EQ (subFieldValue (5, 2, 25), 5);
    EXPECT_EQ (subFieldText (5, 0), "05");
    EXPECT_EQ (subFieldText (5, 2), "005");
}

TEST (CoreEditorText, CommittedFieldsAgainstTheirRanges)
{
    struct Case
    {
        const char* text;
        int field, fps, mode;
        std::optional<int> value;
        int millis;
    };

    const Case cases[] = {
        { "23", 0, 25, 0, 23, 0 },
        { "24", 0, 25, 0, std::nullopt, 0 },
        { "-23", 0, 25, 0, -23, 0 },
        { "1234", 0, 25, 0, std::nullopt, 0 },
        { "-5", 1, 25, 0, -5, 0 },
        { "60", 2, 25, 0, std::nullopt, 0 },
        { " 7x", 2, 25, 0, 7, 0 },
        { "abc", 1, 25, 0, std::nullopt, 0 },
        { "", 1, 25, 0, std::nullopt, 0 },
        { "99999999999", 1, 25, 0, std::nullopt, 0 }, // does not fit an int
        { "12", 3, 25, 0, 12, 480 },
        { "25", 3, 25, 0, std::nullopt, 0 },
        { "-24", 3, 25, 0, -24, -960 },
        { "99", 3, 25, 1, 99, 990 },
        { "100", 3, 25, 1, std::nullopt, 0 },
        { "999", 3, 25, 2, 999, 999 },
        { "-1000", 3, 25, 5, std::nullopt, 0 },
    };

    for (const auto& c : cases)
    {
        const auto parsed = parseOffsetField (c.text, c.field, c.fps, c.mode);
        ASSERT_EQ (parsed.has_value(), c.value.has_value()) << '"' << c.text << "\" in field " << c.field;

        if (parsed.has_value())
        {
            EXPECT_EQ (parsed->value, *c.value) << c.text;
            EXPECT_EQ (parsed->millis, c.millis) << c.text;
        }
    }

    EXPECT_EQ (offsetOfParts ({ 1, -5, 0, 0, 0 }), 3300000);
}

TEST (CoreEditorText, PastedWholeOffsets)
{
    const std::pair<const char*, std::optional<PastedOffset>> cases[] = {
        { "01:02:03:04", PastedOffset { 1, 2, 3, 4 } },
        { "1:2:3.5", PastedOffset { 1, 2, 3, 5 } },
        { "::.", PastedOffset {} },
        { "99:00:00:120", PastedOffset { 99, 0, 0, 120 } }, // hours and frames have no bound
        { "12345678901:2:3:99999999999", PastedOffset { 2147483647, 2, 3, 2147483647 } }, // saturate
        { "1:00000000059:3:4", PastedOffset { 1, 59, 3, 4 } },
        { "1:2:99999999999:4", std::nullopt },
        { "1:2:3", std::nullopt },
        { "1:60:0:0", std::nullopt },
        { "1:2:3:4:5", std::nullopt },
        { "1:2:x:4", std::nullopt },
        { "-1:2:3:4", std::nullopt },
        { "abc", std::nullopt },
        { "", std::nullopt },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (parsePastedOffset (text), expected) << '"' << text << '"';

    EXPECT_EQ (offsetOfPasted ({ 1, 2, 3, 4 }, 25), 3723160);
    EXPECT_EQ (offsetOfPasted ({ 2147483647, 0, 0, 2147483647 }, 30), std::numeric_limits<int>::max());
}

TEST (CoreEditorText, StreamIdsAreClampedToAByte)
{
    const std::pair<const char*, int> cases[] = { { "7", 7 }, { " 12x", 12 }, { "255", 255 }, { "300", 255 }, { "99999999999", 255 }, { "-5", 0 }, { "abc", 0 }, { "", 0 } };

    for (const auto& [text, id] : cases)
        EXPECT_EQ (streamIdOf (text), id) << '"' << text << '"';
}

TEST (CoreEditorText, DelaysAreSignedMillisecondsWithinTheirRange)
{
    const std::pair<const char*, std::optional<int>> typed[] = { { "40", 40 }, { "-25", -25 }, { "0", 0 }, { "5000", 1000 }, { "-5000", -1000 }, { "99999999999", 1000 }, { "12ms", 12 }, { "abc", std::nullopt }, { "-", std::nullopt }, { "", std::nullopt } };

    for (const auto& [text, delayMs] : typed)
        EXPECT_EQ (parseDelay (text), delayMs) << '"' << text << '"';

    EXPECT_EQ (delayText (40), "+40 ms");
    EXPECT_EQ (delayText (0), "0 ms");
    EXPECT_EQ (delayText (-25), "-25 ms");
}
