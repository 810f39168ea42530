/*
 * Each part of a block is read by the sources first, then handed to the engine as if it were a
 * host block of its own, with settings derived from that read.
 */
#include "ReaderEngine.h"

#include <array>

namespace mirelka
{

void ReaderEngine::startBlock (double sampleRate) noexcept
{
    // The rate read starts at 0, so the first block with a positive rate always prepares the
    // sources; a rate of zero or less leaves them as they were.
    if (sampleRate != sampleRateRead && sampleRate > 0.0)
    {
        sources.prepare (sampleRate);
        sampleRateRead = sampleRate;
    }
}

ReaderPart ReaderEngine::decidePart (const ReaderInput& input, const ReaderEngineSettings& settings, int firstSample) noexcept
{
    const std::array channels { input.samples, input.backupSamples };
    const auto part = sources.readPart ({ channels.data(), input.backupSamples != nullptr ? 2 : 1 }, firstSample, input.numSamples - firstSample, settings.follow, settings.backup);
    // Kept in a member because the part returned refers to it; the next part overwrites it.
    followed = part.followed;
    followed.host.offline = input.offline;

    EngineBlock block;
    block.host = followed.host;
    block.sampleRate = input.sampleRate;
    block.numSamples = part.numSamples;
    // Shifts the engine's clock reading to the part's start: sample 480 at 48000 Hz adds 10 ms.
    block.firstSampleInHostBlock = firstSample;
    block.readClockMs = input.readClockMs;

    // The rate read is the project's rate, always followed; the input's user bits go into
    // the regenerated LTC as they came.
    EngineSettings engineSettings;
    engineSettings.followProject = true;
    engineSettings.backward = followed.backward;
    engineSettings.ltcenabled = settings.regenerate;
    engineSettings.clockOutputsOn = settings.clockOutputsOn;
    engineSettings.mtcOn = settings.mtcOn;
    engineSettings.mtcArtnetDelayMs = settings.mtcArtnetDelayMs;
    engineSettings.userBits = UserBits::unpacked (sources.userBits()).value_or (UserBits {});
    engineSettings.ltcSignal = settings.ltcSignal;

    return { firstSample, part.numSamples, followed, engine.decide (block, engineSettings) };
}

} // namespace mirelka
