#include "LtcInput.h"

namespace mirelka
{

LtcInput::LtcInput (double sampleRate) noexcept
    : reader (sampleRate)
    , lock (sampleRate)
{
}

void LtcInput::prepare (double sampleRate) noexcept
{
    *this = LtcInput (sampleRate);
}

FollowedBlock LtcInput::readBlock (const float* samples, int numSamples, FollowSettings settings) noexcept
{
    const auto firstSample = reader.samplesRead();

    for (int read = 0; read < numSamples;)
    {
        read += reader.read (samples + read, numSamples - read);

        if (const auto& frame = reader.frame(); frame.has_value() && lock.frameRead (*frame) != LtcLock::Change::none)
        {
            // User bits all zero are none: MTC sends no user bits message for them.
            const auto bits = frame->userBits (lock.anchor().rate);
            lockedUserBits = bits == UserBits {} ? 0 : bits.packed();
        }
    }

    return followInput (lock, firstSample, numSamples, settings);
}

} // namespace mirelka
