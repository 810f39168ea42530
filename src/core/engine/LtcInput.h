#pragma once

#include "../ltc/LtcLock.h"
#include "../ltc/LtcReader.h"
#include "LtcFollower.h"

#include <array>
#include <cstdint>

namespace mirelka
{

/** The reader plug-in's input: reads the LTC in its samples, keeps the lock on it, and
    places each of its samples on the timecode read, as a host's transport would report it.

    The samples are read ahead of where the input is followed, a few hundred at a time, and
    each frame they complete is taken by the lock only as the following passes the sample
    after its last cell: what the input tells at a sample depends on the samples before it
    alone, never on the blocks a host hands them in. Allocates nothing.
*/
class LtcInput final
{
public:
    /** Samples read ahead at most. Each of a frame's 80 bits takes a level crossing of its
        own, and no two crossings share a sample: frames complete 80 samples apart or more.
    */
    static constexpr int samplesAhead = 512;

    explicit LtcInput (double sampleRate = 48000.0) noexcept;

    /** Starts again at another sample rate, forgetting the input so far. */
    void prepare (double sampleRate) noexcept;

    /** Reads the next samples of the input, at most samplesAhead of them, once every sample
        read ahead before was followed; returns how many it read. [audio thread]
    */
    int readAhead (const float* samples, int count) noexcept;

    /** Where the input stands at a sample of those last read ahead (0: the first of them),
        the frames completed before it taken by the lock. The samples asked for only go
        forward. [audio thread]
    */
    FollowedBlock followAt (int sampleAhead, FollowSettings settings) noexcept;

    /** The first sample read ahead after sampleAhead, as last followed, from which the input
        may stand otherwise than followAt gave: a frame read, or one the lock expected that
        did not come; else the end of what was read ahead.
    */
    int nextChangeAfter (int sampleAhead) const noexcept;

    /** The user bits of the last frame that held the lock (UserBits::packed); 0 before
        the first, and while they are all zero.
    */
    std::uint64_t userBits() const noexcept { return lockedUserBits; }

    /** The input's peak as followed, a linear value. */
    double peak() const noexcept { return reader.peak(); }

private:
    /** A frame read ahead, and the sample from which the lock takes it. */
    struct FrameAhead
    {
        LtcFrameRead frame;
        int takenFrom = 0;
    };

    LtcReader reader;
    LtcLock lock;
    std::uint64_t lockedUserBits = 0;

    std::array<FrameAhead, samplesAhead / 80 + 1> framesAhead {};
    std::size_t framesRead = 0, framesTaken = 0;
    double firstSampleAhead = 0; ///< where the samples read ahead begin in the input
    int samplesReadAhead = 0;
};

} // namespace mirelka
