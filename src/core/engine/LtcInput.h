#pragma once

#include "../ltc/LtcLock.h"
#include "../ltc/LtcReader.h"
#include "LtcFollower.h"
#include "TimecodeInput.h"

#include <array>
#include <cstdint>

namespace mirelka
{

/** An LTC on one channel of the reader's input: reads the LTC in its samples, keeps the
    lock on it, and places each of its samples on the timecode read, as a host's transport
    would report it. Each frame the samples read ahead complete is taken by the lock only as
    the following passes the sample after its last cell. Allocates nothing.
*/
class LtcInput final : public TimecodeInput
{
public:
    LtcInput (double sampleRate, int channelToRead) noexcept;

    void prepare (double sampleRate) noexcept override;

    /** Reads the channel's samples; a block without the channel brings none. */
    int readAhead (const InputAudio& audio, int firstSample, int count) noexcept override;

    FollowedBlock followAt (int sampleAhead, FollowSettings settings) noexcept override;

    /** A frame read, or one the lock expected that did not come. */
    int nextChangeAfter (int sampleAhead) const noexcept override;

    std::uint64_t userBits() const noexcept override { return lockedUserBits; }

    /** The input's peak as followed. */
    double level() const noexcept override { return reader.peak(); }

private:
    /** A frame read ahead, and the sample from which the lock takes it. Each of a frame's
        80 bits takes a level crossing of its own, and no two crossings share a sample:
        frames complete 80 samples apart or more.
    */
    struct FrameAhead
    {
        LtcFrameRead frame;
        int takenFrom = 0;
    };

    int channel;
    LtcReader reader;
    LtcLock lock;
    std::uint64_t lockedUserBits = 0;

    std::array<FrameAhead, samplesAhead / 80 + 1> framesAhead {};
    std::size_t framesRead = 0, framesTaken = 0;
    double firstSampleAhead = 0; ///< where the samples read ahead begin in the input
    int samplesReadAhead = 0;
};

} // namespace mirelka
