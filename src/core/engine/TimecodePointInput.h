#pragma once

#include "LtcFollower.h"
#include "TimecodeInput.h"
#include "TimecodePointLock.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mirelka
{

/** A source of timecode messages as an input of the reader: the points it sent (see
    TimecodePointLock), each placed at the sample of the input at which it arrived, are
    taken by the lock as the following passes that sample, and the outputs follow the line
    through them; a point is missed once it is half a frame overdue. What the input tells at
    a sample depends on the points that arrived before it alone. Allocates nothing.
*/
class TimecodePointInput final : public TimecodeInput
{
public:
    /** Points waiting to be read ahead, at most: more than a second of them at 30 fps. */
    static constexpr std::size_t maxWaiting = 64;

    /** framesPerPoint: how many frames the source's points lie apart, 1 for a message a
        frame (Art-Net), 2 for MTC's quarter-frame sequences.
    */
    TimecodePointInput (double sampleRate, int framesPerPoint) noexcept;

    void prepare (double sampleRate) noexcept override;

    /** Takes a point that arrived, at the sample of the input where it arrived: it waits
        until the samples read ahead reach it (one placed before them is taken at their
        first). Beyond maxWaiting, the oldest waiting point is dropped. [audio thread]
    */
    void arrived (const TimecodePoint& point) noexcept;

    /** Reads no audio: counts the samples, and takes the points that arrived in them. */
    int readAhead (const InputAudio& audio, int firstSample, int count) noexcept override;

    FollowedBlock followAt (int sampleAhead, FollowSettings settings) noexcept override;

    /** A point taken, or one the lock expected that did not come. */
    int nextChangeAfter (int sampleAhead) const noexcept override;

    /** User bits come in messages of their own, taken as they arrive. */
    std::uint64_t userBits() const noexcept override { return lockedUserBits; }
    void userBitsArrived (std::uint64_t packed) noexcept { lockedUserBits = packed; }

    /** Messages have no level of their own. */
    double level() const noexcept override { return 0.0; }

private:
    /** Frames missing at a sample: those the source's points should have begun by then,
        half a frame's margin given to their jitter.
    */
    double missingFramesAt (double sample) const noexcept;
    /** The frame period at the lock's pace, in samples. */
    double frameSamples() const noexcept;

    double sampleRate;
    int pointFrames;
    TimecodePointLock lock;
    std::uint64_t lockedUserBits = 0;

    std::array<TimecodePoint, maxWaiting> waiting {}; ///< a ring, in the order they arrived
    std::size_t firstWaiting = 0, waitingCount = 0;
    double samplesRead = 0; ///< where the samples read ahead end in the input
    double firstSampleAhead = 0;
    int samplesReadAhead = 0;
};

} // namespace mirelka
