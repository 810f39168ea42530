#pragma once

#include <optional>

namespace mirelka
{

/** When a block's audio arrived, on the clock's readings: a host processes each block some
    time after its audio arrived (more on a busy machine, or behind other plug-ins), never
    before, so the reading taken as a block is processed is the audio's arrival plus a
    lateness that varies. Counting the audio's own time in samples, the earliest offset
    between the readings and that count is the arrival; it creeps up at creepMsPerSecond,
    so that a host that comes to process later for good, and the drift between the audio's
    clock and the readings', are followed. A reading further behind than gapMs is a host
    that stopped calling for a while: the count starts afresh there.

    Plain logic; the audio thread's. [audio thread]
*/
class AudioClockReading final
{
public:
    static constexpr double creepMsPerSecond = 1.0;
    static constexpr double gapMs = 250.0;

    /** The arrival of the block now being processed, from its reading as processed. */
    double arrivalOf (double readingMs) noexcept;

    /** Counts the block's audio, after its arrival was asked for or not. */
    void blockPassed (int numSamples, double sampleRate) noexcept;

private:
    double audioMs = 0; ///< the audio's own time at the start of this block
    double offsetAtMs = 0; ///< the audio's time when the offset was last taken
    std::optional<double> earliestOffsetMs;
};

} // namespace mirelka
