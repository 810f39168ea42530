#include "LtcFrameBits.h"

#include <algorithm>
#include <cstddef>

namespace mirelka
{
namespace
{
/** Decimal digit -> its four bits, least significant first. */
constexpr int bcdTable[10][4] = {
    { 0, 0, 0, 0 },
    { 1, 0, 0, 0 },
    { 0, 1, 0, 0 },
    { 1, 1, 0, 0 },
    { 0, 0, 1, 0 },
    { 1, 0, 1, 0 },
    { 0, 1, 1, 0 },
    { 1, 1, 1, 0 },
    { 0, 0, 0, 1 },
    { 1, 0, 0, 1 },
};

} // namespace

void writeLtcSyncWord (std::array<int, 80>& bits) noexcept
{
    // 0011 1111 1111 1101, bit 64 first.
    constexpr int syncWord[16] = { 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1 };
    std::copy (std::begin (syncWord), std::end (syncWord), bits.begin() + 64);
}

void writeLtcFrameBits (std::array<int, 80>& bits, const Timecode& time, const LtcFrameFormat& format) noexcept
{
    const auto writeField = [&bits] (int value, int unitsBit, int tensBit, int tensBits)
    {
        const auto units = value % 10;
        const auto tens = value / 10;

        for (int b = 0; b < 4; ++b)
            bits[(std::size_t) (unitsBit + b)] = bcdTable[units][b];

        for (int b = 0; b < tensBits; ++b)
            bits[(std::size_t) (tensBit + b)] = (tens >> b) & 1;
    };

    writeField (time.frames, 0, 8, 2);
    bits[10] = format.dropFrameFlag ? 1 : 0;
    writeField (time.seconds, 16, 24, 3);
    writeField (time.minutes, 32, 40, 3);
    writeField (time.hours, 48, 56, 2);

    // Binary group n occupies bits 8n - 4 to 8n - 1, least significant first.
    for (std::size_t group = 0; group < format.userBits.groups.size(); ++group)
        for (std::size_t b = 0; b < 4; ++b)
            bits[8 * group + 4 + b] = (format.userBits.groups[group] >> b) & 1;

    // A date and time zone is flagged by BGF2 alone; groups of no stated format by none.
    const auto flags = LtcFlagBits::of (format.fps);
    bits[(std::size_t) flags.bgf0] = 0;
    bits[(std::size_t) flags.bgf1] = 0;
    bits[(std::size_t) flags.bgf2] = format.userBits.dateAndTimeZone ? 1 : 0;
    bits[(std::size_t) flags.polarityCorrection] = 0;

    const auto zeros = std::count (bits.begin(), bits.end(), 0);
    bits[(std::size_t) flags.polarityCorrection] = zeros % 2 != 0 ? 1 : 0;
}

} // namespace mirelka
