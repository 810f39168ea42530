#include "core/timecode/StartTime.h"

#include <gtest/gtest.h>

using namespace mirelka;

TEST (CoreStartTime, ATypedStartIsTakenOnlyWhereTheRateHasIt)
{
    struct Case
    {
        const char* text;
        FrameRateIndex rate;
        std::optional<Timecode> taken;
        const char* refusal;
    };

    const Case cases[] = {
        { "01:00:00:00", 1, Timecode { 1, 0, 0, 0 }, "" },
        { " 23:59:59;29 ", 2, Timecode { 23, 59, 59, 29 }, "" },
        { "1:2:3.4", 0, Timecode { 1, 2, 3, 4 }, "" },
        { "00:10:00:00", 2, Timecode { 0, 10, 0, 0 }, "" }, // every tenth minute keeps ;00
        { "00:01:00:02", 2, Timecode { 0, 1, 0, 2 }, "" },
        { "00:01:00:00", 2, std::nullopt, "Drop-frame timecode skips frames 00 and 01 of this minute" },
        { "00:01:00:01", 2, std::nullopt, "Drop-frame timecode skips frames 00 and 01 of this minute" },
        { "00:01:00:00", 5, Timecode { 0, 1, 0, 0 }, "" }, // 29.97 without drop-frame skips none
        { "00:00:00:25", 1, std::nullopt, "Frames run from 00 to 24 at this rate" },
        { "00:00:00:24", 4, std::nullopt, "Frames run from 00 to 23 at this rate" },
        { "24:00:00:00", 3, std::nullopt, "Hours run from 00 to 23" },
        { "00:60:00:00", 3, std::nullopt, "Minutes and seconds run from 00 to 59" },
        { "00:00:60:00", 3, std::nullopt, "Minutes and seconds run from 00 to 59" },
        { "", 3, std::nullopt, "Type hours:minutes:seconds:frames, such as 01:00:00:00" },
        { "01:00:00", 3, std::nullopt, "Type hours:minutes:seconds:frames, such as 01:00:00:00" },
        { "001:00:00:00", 3, std::nullopt, "Type hours:minutes:seconds:frames, such as 01:00:00:00" },
        { "-1:00:00:00", 3, std::nullopt, "Type hours:minutes:seconds:frames, such as 01:00:00:00" },
        { "01:00:00:00x", 3, std::nullopt, "Type hours:minutes:seconds:frames, such as 01:00:00:00" },
        { "01::00:00", 3, std::nullopt, "Type hours:minutes:seconds:frames, such as 01:00:00:00" },
    };

    for (const auto& c : cases)
    {
        const auto reading = readStartTime (c.text, c.rate);
        EXPECT_EQ (reading.time, c.taken) << c.text;
        EXPECT_EQ (reading.refusal, c.refusal) << c.text;
    }

    EXPECT_EQ (startTimeText ({ 1, 2, 3, 4 }), "01:02:03:04");
}

TEST (CoreStartTime, AStartTypedAtAnotherRateStartsAtTheNearestLabelThisRateHas)
{
    EXPECT_EQ (startLabel ({ 1, 0, 0, 0 }, 1), 3600 * 25);
    EXPECT_EQ (startLabel ({ 0, 0, 1, 29 }, 1), 25 + 24); // past 25 fps's last frame
    EXPECT_EQ (startLabel ({ 0, 1, 0, 0 }, 2), 1800 + 2); // skipped by drop-frame
    EXPECT_EQ (startLabel ({ 0, 10, 0, 0 }, 2), 18000);
    EXPECT_EQ (startLabel ({ 0, 1, 0, 0 }, 5), 1800);
}
