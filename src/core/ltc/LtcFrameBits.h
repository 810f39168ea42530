#pragma once

#include "../timecode/Timecode.h"
#include "../timecode/UserBits.h"

#include <array>

namespace mirelka
{

/** What every LTC frame of a stream carries besides its label. */
struct LtcFrameFormat
{
    FrameRateIndex fps = 0;
    bool dropFrameFlag = false; ///< bit 10
    UserBits userBits; ///< all zero when none are set
};

/** Where a frame rate's LTC frames carry the binary group flags and the polarity correction
    bit: 25 fps frames differ from those of the 24 and 30 families.
*/
struct LtcFlagBits
{
    int bgf0, bgf1, bgf2, polarityCorrection;

    static constexpr LtcFlagBits of (FrameRateIndex index) noexcept
    {
        return nominalFps (index) == 25 ? LtcFlagBits { 27, 58, 43, 59 } : LtcFlagBits { 43, 58, 59, 27 };
    }

    friend bool operator== (const LtcFlagBits&, const LtcFlagBits&) = default;
};

/** The 80 bits of the LTC frame of a time, least significant first: the BCD fields, the
    drop-frame flag, the user bits with the binary group flags that say what they hold, the
    polarity correction bit that makes the frame's zeros even, and the sync word.
*/
void writeLtcFrameBits (std::array<int, 80>& bits, const Timecode& time, const LtcFrameFormat& format) noexcept;

} // namespace mirelka
