#pragma once

#include "LtcSources.h"
#include "TimecodeEngine.h"

#include <cstdint>

namespace mirelka
{

/** The reader plug-in's settings that decide an audio block, as one snapshot. */
struct ReaderEngineSettings
{
    FollowSettings follow;
    BackupSettings backup;
    bool regenerate = false; ///< the output carries a clean LTC of the timecode read
    bool clockOutputsOn = false; ///< an output the clock drives is on: the clock runs for it
    bool mtcOn = false; ///< an output that carries MTC is on: quarter frames, and a standing frame's full frame
    int mtcArtnetDelayMs = 0; ///< MTC and Art-Net go out this much later (negative: earlier) than the input
    LtcSignal ltcSignal; ///< the regenerated LTC's level and edges
};

/** One audio block of the reader's input, as the host passes it. */
struct ReaderInput
{
    const float* samples = nullptr; ///< the channel that carries the LTC
    int numSamples = 0;
    double sampleRate = 0;
    bool offline = false; ///< the host renders faster than real time
    double (*readClockMs)() noexcept = nullptr; ///< see EngineBlock
    const float* backupSamples = nullptr; ///< the channel that carries the backup LTC, if there is one
};

/** What the reader makes of a part of an audio block: how its input reads, and what the
    outputs do, from the part's first sample for its samples.
*/
struct ReaderPart
{
    int firstSample = 0; ///< in the block
    int numSamples = 0;
    const FollowedBlock& followed;
    const BlockDecisions& decisions;
};

/** Decides each audio block of the reader plug-in: reads the LTC in the block's input (and
    a backup LTC where set, the source in use chosen by LtcSources) and hands the timecode
    read to the same engine that decides the generator's blocks, as a host's transport that
    the project's rate is followed from. The outputs therefore run
    from the input exactly as they run from a host: a full frame at lock and after every
    jump, quarter frames from the clock, the delay applied; a dropout past the freewheel
    stops them as a host stop does. Played backward, the input stands still frame by frame:
    each frame it passes goes out as a still frame with its MTC full frame, the clock running
    back at the input's pace so that Art-Net sends each frame as the input enters it. Played off its
    nominal speed, the outputs run at the input's pace: the regenerated LTC's frames start
    where the input's do, and the clock is steered onto the input's position and pace. What
    the output carries depends on the input's samples alone, whether the host plays in real
    time or renders offline, and never on the blocks it comes in: each block is decided in
    parts, one from each sample where an input may tell otherwise (LtcSources). MMC stays
    off: the reader moves no machine.

    Plain logic without threads: the processor calls it once per block on the audio thread.
*/
class ReaderEngine final
{
public:
    /** Reads and decides one block, part by part: each part's decisions go to
        carryOut (const ReaderPart&) in turn, and hold until the next part. A new sample
        rate starts reading afresh. [audio thread]
    */
    template <typename CarryOut>
    void decide (const ReaderInput& input, const ReaderEngineSettings& settings, CarryOut&& carryOut) noexcept
    {
        startBlock (input.sampleRate);

        for (int done = 0; done < input.numSamples;)
        {
            const auto part = decidePart (input, settings, done);
            carryOut (part);
            done += part.numSamples;
        }
    }

    /** The user bits of the last frame that held the lock of the source in use
        (UserBits::packed), 0 for none.
    */
    std::uint64_t userBits() const noexcept { return sources.userBits(); }

    /** The main and the backup input, how each read and which feeds the outputs. */
    const LtcSources& inputs() const noexcept { return sources; }

private:
    void startBlock (double sampleRate) noexcept;
    ReaderPart decidePart (const ReaderInput& input, const ReaderEngineSettings& settings, int firstSample) noexcept;

    LtcSources sources;
    TimecodeEngine engine;
    FollowedBlock followed;
    double sampleRateRead = 0;
};

} // namespace mirelka
