#include "AudioClockReading.h"

#include <algorithm>

namespace mirelka
{

double AudioClockReading::arrivalOf (double readingMs) noexcept
{
    const auto offsetMs = readingMs - audioMs;

    if (earliestOffsetMs.has_value())
    {
        const auto creptMs = *earliestOffsetMs + creepMsPerSecond * (audioMs - offsetAtMs) * 0.001;
        earliestOffsetMs = offsetMs - creptMs > gapMs ? offsetMs : std::min (offsetMs, creptMs);
    }
    else
    {
        earliestOffsetMs = offsetMs;
    }

    offsetAtMs = audioMs;
    return audioMs + *earliestOffsetMs;
}

void AudioClockReading::blockPassed (int numSamples, double sampleRate) noexcept
{
    if (sampleRate > 0.0)
        audioMs += 1000.0 * numSamples / sampleRate;
}

} // namespace mirelka
