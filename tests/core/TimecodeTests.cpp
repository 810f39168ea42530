#include "core/timecode/Timecode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mirelka;

namespace
{
constexpr auto intMax = std::numeric_limits<int>::max();
constexpr auto intMin = std::numeric_limits<int>::min();
constexpr auto dropFrameIndex = 2;

Timecode tc (int h, int m, int s, int f) { return { h, m, s, f }; }
} // namespace

TEST (CoreTimecode, RateTableMatchesTheSixRates)
{
    const int expectedNominal[] = { 24, 25, 30, 30, 24, 30 };
    const int expectedRateCode[] = { 0, 1, 2, 3, 0, 3 };

    for (int index = 0; index < numFrameRates; ++index)
    {
        EXPECT_EQ (nominalFps (index), expectedNominal[index]) << index;
        EXPECT_EQ (smpteRateCode (index), expectedRateCode[index]) << index;
        EXPECT_EQ (frameRates[(size_t) index].dropFrame, index == dropFrameIndex) << index;
    }

    EXPECT_DOUBLE_EQ (frameRates[2].exactFps, 29.970029970029973);
    EXPECT_DOUBLE_EQ (frameRates[4].exactFps, 23.976023976023978);

    for (int outside : { -1, 6, 7, intMin, intMax })
        EXPECT_EQ (nominalFps (outside), 30) << outside;
}

TEST (CoreTimecode, LabelToTimecode)
{
    struct Case
    {
        int label;
        FrameRateIndex index;
        Timecode expected;
    };

    const Case cases[] = {
        { 0, 0, tc (0, 0, 0, 0) },
        { 0, 3, tc (0, 0, 0, 0) },
        { -5, 0, tc (0, 0, 0, 0) },
        { intMin, 1, tc (0, 0, 0, 0) },
        { 24 * 3600 * 24, 0, tc (0, 0, 0, 0) }, // hours wrap at 24
        { 24 * 3600 * 24 - 1, 0, tc (23, 59, 59, 23) },
        { 1799, 2, tc (0, 0, 59, 29) },
        { 1802, 2, tc (0, 1, 0, 2) },
        { 108000, 2, tc (1, 0, 0, 0) },
        { 93079, 1, tc (1, 2, 3, 4) },
        { 25, 1, tc (0, 0, 1, 0) },
        { 47, 4, tc (0, 0, 1, 23) }, // 23.976 numbers like 24
        { 59, 5, tc (0, 0, 1, 29) }, // 29.97 non-drop numbers like 30
        { 59, 9, tc (0, 0, 1, 29) }, // an index outside 0..5 splits at 30
        { intMax, 0, tc (15, 8, 5, 7) }, // the largest label still splits
    };

    for (const auto& c : cases)
        EXPECT_EQ (labelToTimecode (c.label, c.index), c.expected) << "label " << c.label << " index " << c.index;
}

TEST (CoreTimecode, DropFrameLabels)
{
    const std::pair<int, int> cases[] = {
        { 0, 0 },
        { 1799, 1799 }, // 00:00:59;29
        { 1800, 1802 }, // 00:01:00;02
        { 3597, 3599 },
        { 3598, 3602 }, // 00:02:00;02
        { 17981, 17999 }, // 00:09:59;29
        { 17982, 18000 }, // 00:10:00;00
        { 17983, 18001 },
        { 107892, 108000 }, // 01:00:00;00
        { -1800, -1802 }, // negative counts mirror the positive ones
        { intMax, intMax }, // saturates instead of overflowing
        { intMin, intMin },
    };

    for (const auto& [count, label] : cases)
        EXPECT_EQ (toDropFrameLabel (count), label) << count;
}

TEST (CoreTimecode, AdvanceLabel)
{
    struct Case
    {
        int label;
        bool dropFrame;
        int next;
    };

    const Case cases[] = {
        { 1799, true, 1802 },
        { 17999, true, 18000 },
        { 1799, false, 1800 },
        { 1800, true, 1802 }, // a label drop-frame numbering never produces
        { 18000, true, 18001 },
        { 18001, true, 18002 },
        { -1, true, 0 },
        { intMax, false, intMax },
        { intMax, true, intMax },
    };

    for (const auto& c : cases)
        EXPECT_EQ (advanceLabel (c.label, c.dropFrame), c.next) << c.label << (c.dropFrame ? " DF" : " NDF");
}

TEST (CoreTimecode, PositionToLabel)
{
    struct Case
    {
        double seconds;
        FrameRateIndex index;
        int label;
    };

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto infinity = std::numeric_limits<double>::infinity();

    const Case cases[] = {
        { 1.0, 1, 25 },
        { 1.0, 4, 23 }, // 24 / 1.001 frames per second
        { 1.0, 5, 29 },
        { 3600.0, 2, 108000 }, // 01:00:00;00
        { 60.0, 2, 1798 }, // 60 s hold 1798.2 real frames: 00:00:59;28
        { 0.999, 0, 23 },
        { -0.01, 1, -1 }, // the frame before zero, not zero
        { 1.0, 7, 0 },
        { 1.0, -1, 0 },
        { nan, 1, 0 },
        { infinity, 1, intMax },
        { -infinity, 1, intMin },
        { 1.0e300, 2, intMax },
        { -1.0e300, 2, intMin },
    };

    for (const auto& c : cases)
        EXPECT_EQ (positionToLabel (c.seconds, c.index), c.label) << c.seconds << " s at index " << c.index;
}

TEST (CoreTimecode, OffsetSeconds)
{
    EXPECT_DOUBLE_EQ (offsetSeconds (1000, 4), 1.001);
    EXPECT_DOUBLE_EQ (offsetSeconds (1000, 5), 1.001);
    EXPECT_DOUBLE_EQ (offsetSeconds (1000, 2), 1.0);
    EXPECT_DOUBLE_EQ (offsetSeconds (-500, 0), -0.5);
    EXPECT_DOUBLE_EQ (offsetSeconds (3723160, 1), 3723.16);
    EXPECT_DOUBLE_EQ (offsetSeconds (intMin, 4), (double) intMin * 1.001 * 0.001);
    EXPECT_DOUBLE_EQ (offsetSeconds (1000, 9), 1.0);
}

// Walks a whole day of 29.97 drop-frame, frame by frame, and holds the two ways of
// numbering frames against each other and against the rule of which labels are dropped.
TEST (CoreTimecode, DropFrameDayIsConsistent)
{
    constexpr int framesPerDay = 24 * 107892;
    auto walked = 0;
    auto previous = -1;

    for (int count = 0; count < framesPerDay; ++count)
    {
        const auto label = toDropFrameLabel (count);
        ASSERT_EQ (label, walked) << "frame " << count;
        ASSERT_GT (label, previous) << "frame " << count;

        const auto time = labelToTimecode (label, dropFrameIndex);
        const auto isDropped = time.seconds == 0 && time.frames < 2 && time.minutes % 10 != 0;
        ASSERT_FALSE (isDropped) << "frame " << count << " shows a dropped label";

        previous = label;
        walked = advanceLabel (label, true);
    }

    EXPECT_EQ (walked, 24 * 108000);
    EXPECT_EQ (labelToTimecode (walked, dropFrameIndex), tc (0, 0, 0, 0)); // the day wraps
}
