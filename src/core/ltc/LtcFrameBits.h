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

/** Bits 64 to 79 of every LTC frame, the sync word: written once for a frame's bits, as
    no frame changes them.
*/
void writeLtcSyncWord (std::array<int, 80>& bits) noexcept;

/** Bits 0 to 63 of the LTC frame of a time, least significant first: the BCD fields, the
    drop-frame flag, the user bits with the binary group flags that say what they hold, and
    the polarity correction bit that makes the zeros of all 80 even (the sync word written
    by writeLtcSyncWord counted).
*/
void writeLtcFrameBits (std::array<int, 80>& bits, const Timecode& time, const LtcFrameFormat& format) noexcept;

} // namespace mirelka
