#pragma once

#include "../ltc/LtcLock.h"
#include "../ltc/LtcReader.h"
#include "LtcFollower.h"

#include <cstdint>

namespace mirelka
{

/** The reader plug-in's input, block by block: reads the LTC in a block's samples, keeps
    the lock on it, and places the block on the timecode read, as a host's transport would
    report it. Allocates nothing.
*/
class LtcInput final
{
public:
    explicit LtcInput (double sampleRate = 48000.0) noexcept;

    /** Starts again at another sample rate, forgetting the input so far. */
    void prepare (double sampleRate) noexcept;

    /** Reads one block of the input and places it. [audio thread] */
    FollowedBlock readBlock (const float* samples, int numSamples, FollowSettings settings) noexcept;

    /** The user bits of the last frame that held the lock (UserBits::packed); 0 before
        the first, and while they are all zero.
    */
    std::uint64_t userBits() const noexcept { return lockedUserBits; }

    /** The input's peak as followed, a linear value. */
    double peak() const noexcept { return reader.peak(); }

private:
    LtcReader reader;
    LtcLock lock;
    std::uint64_t lockedUserBits = 0;
};

} // namespace mirelka
