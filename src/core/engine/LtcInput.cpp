#include "LtcInput.h"

#include <algorithm>
#include <cmath>

namespace mirelka
{

LtcInput::LtcInput (double sampleRate, int channelToRead) noexcept
    : channel (channelToRead)
    , reader (sampleRate)
    , lock (sampleRate)
{
}

void LtcInput::prepare (double sampleRate) noexcept
{
    *this = LtcInput (sampleRate, channel);
}

int LtcInput::readAhead (const InputAudio& audio, int firstSample, int count) noexcept
{
    if (channel >= audio.numChannels || audio.channels[channel] == nullptr)
        return 0;

    const auto* samples = audio.channels[channel] + firstSample;

    // A frame completed by the last sample read ahead is taken from the first of these.
    std::move (framesAhead.begin() + (std::ptrdiff_t) framesTaken, framesAhead.begin() + (std::ptrdiff_t) framesRead, framesAhead.begin());
    framesRead -= framesTaken;
    framesTaken = 0;

    for (std::size_t i = 0; i < framesRead; ++i)
        framesAhead[i].takenFrom -= samplesReadAhead;

    firstSampleAhead = reader.samplesRead();
    samplesReadAhead = std::clamp (count, 0, samplesAhead);

    for (int read = 0; read < samplesReadAhead;)
    {
        read += reader.read (samples + read, samplesReadAhead - read);

        if (const auto& frame = reader.frame(); frame.has_value() && framesRead < framesAhead.size())
            framesAhead[framesRead++] = { *frame, read };
    }

    return samplesReadAhead;
}

FollowedBlock LtcInput::followAt (int sampleAhead, FollowSettings settings) noexcept
{
    for (; framesTaken < framesRead && framesAhead[framesTaken].takenFrom <= sampleAhead; ++framesTaken)
    {
        const auto& frame = framesAhead[framesTaken].frame;

        if (lock.frameRead (frame) != LtcLock::Change::none)
        {
            // User bits all zero are none: MTC sends no user bits message for them.
            const auto bits = frame.userBits (lock.anchor().rate);
            lockedUserBits = bits == UserBits {} ? 0 : bits.packed();
        }
    }

    return followInput (lock, firstSampleAhead + sampleAhead, settings);
}

int LtcInput::nextChangeAfter (int sampleAhead) const noexcept
{
    auto next = samplesReadAhead;

    if (framesTaken < framesRead)
        next = std::min (next, framesAhead[framesTaken].takenFrom);

    if (const auto missed = nextFrameMissedAt (lock, firstSampleAhead + sampleAhead))
        next = std::min (next, std::max (sampleAhead + 1, (int) std::min (std::ceil (*missed - firstSampleAhead), (double) samplesAhead)));

    return next;
}

} // namespace mirelka
