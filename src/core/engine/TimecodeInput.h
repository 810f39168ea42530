#pragma once

#include "LtcFollower.h"

#include <cstdint>

namespace mirelka
{

/** The audio a host's block brings, which an input may read: channel by channel, from the
    block's first sample.
*/
struct InputAudio
{
    const float* const* channels = nullptr;
    int numChannels = 0;
};

/** A source of timecode the reader follows, as the reader's lock on it tells where its
    outputs stand: it reads what arrived (samples of an LTC channel, or the timecode messages
    of their moment) a few hundred samples ahead of where it is followed, and is then
    followed part by part, from each sample where it may tell otherwise to the next. What it
    tells at a sample depends on what arrived before that sample alone, never on the blocks
    a host hands it in. A kind of source is a class deriving from this one; LtcSources
    follows two of them, the main and the backup. Allocates nothing. [audio thread]
*/
class TimecodeInput
{
public:
    /** Samples read ahead at most. */
    static constexpr int samplesAhead = 512;

    virtual ~TimecodeInput() = default;

    /** Starts again at another sample rate, forgetting the input so far. */
    virtual void prepare (double sampleRate) noexcept = 0;

    /** Reads the next samples' worth of the input, at most samplesAhead from the block's
        sample firstSample on, once every sample read ahead before was followed; returns how
        many it read.
    */
    virtual int readAhead (const InputAudio& audio, int firstSample, int count) noexcept = 0;

    /** Where the input stands at a sample of those last read ahead (0: the first of them),
        what arrived before it taken by the lock. The samples asked for only go forward.
    */
    virtual FollowedBlock followAt (int sampleAhead, FollowSettings settings) noexcept = 0;

    /** The first sample read ahead after sampleAhead, as last followed, from which the input
        may stand otherwise than followAt gave; else the end of what was read ahead.
    */
    virtual int nextChangeAfter (int sampleAhead) const noexcept = 0;

    /** The user bits of the last frame that held the lock (UserBits::packed); 0 before
        the first, and while they are all zero.
    */
    virtual std::uint64_t userBits() const noexcept = 0;

    /** What the window's meter of the input shows, a linear value: an LTC input's peak. */
    virtual double level() const noexcept = 0;
};

} // namespace mirelka
