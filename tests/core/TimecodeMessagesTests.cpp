#include "core/timecode/TimecodeMessages.h"

#include <gtest/gtest.h>

#include <vector>

using namespace mirelka;

namespace
{
template <std::size_t size>
std::vector<int> bytesOf (const std::array<std::uint8_t, size>& bytes)
{
    return { bytes.begin(), bytes.end() };
}
} // namespace

TEST (CoreTimecodeMessages, MmcLocateAt25fps)
{
    EXPECT_EQ (bytesOf (TimecodeMessages::mmcLocate ({ 0, 1, 0, 10 }, 1)),
               (std::vector<int> { 0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, 0x20, 0x01, 0x00, 0x0A, 0x00, 0xF7 }));
}

TEST (CoreTimecodeMessages, FullFrameAt25fps)
{
    EXPECT_EQ (bytesOf (TimecodeMessages::mtcFullFrame ({ 1, 2, 3, 4 }, 1)),
               (std::vector<int> { 0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7 }));
}

TEST (CoreTimecodeMessages, RateCodeAboveTheHours)
{
    const std::pair<FrameRateIndex, int> cases[] = { { 0, 0x17 }, { 1, 0x37 }, { 2, 0x57 }, { 3, 0x77 }, { 4, 0x17 }, { 5, 0x77 } };

    for (const auto& [index, hourByte] : cases)
        EXPECT_EQ (TimecodeMessages::hoursWithRateCode (23, index), hourByte) << index;
}

TEST (CoreTimecodeMessages, QuarterFrame)
{
    EXPECT_EQ (bytesOf (TimecodeMessages::mtcQuarterFrame (7, 4)), (std::vector<int> { 0xF1, 0x74 }));
    EXPECT_EQ (bytesOf (TimecodeMessages::mtcQuarterFrame (0, 15)), (std::vector<int> { 0xF1, 0x0F }));
}

TEST (CoreTimecodeMessages, UserBitsAGroupANibbleThenTheirFormat)
{
    EXPECT_EQ (bytesOf (TimecodeMessages::mtcUserBits (*readUserBits ("0A1B2C3D").bits)),
               (std::vector<int> { 0xF0, 0x7F, 0x7F, 0x01, 0x02, 0x00, 0x0A, 0x01, 0x0B, 0x02, 0x0C, 0x03, 0x0D, 0x00, 0xF7 }));
    EXPECT_EQ (bytesOf (TimecodeMessages::mtcUserBits (*readUserBits ("2026-12-13 +01:00").bits)),
               (std::vector<int> { 0xF0, 0x7F, 0x7F, 0x01, 0x02, 0x03, 0x01, 0x02, 0x01, 0x06, 0x02, 0x05, 0x02, 0x02, 0xF7 }));
}
