#include "ReaderEngine.h"

namespace mirelka
{

ReaderBlock ReaderEngine::decide (const ReaderInput& input, const ReaderEngineSettings& settings) noexcept
{
    if (input.sampleRate != sampleRateRead && input.sampleRate > 0.0)
    {
        sources.prepare (input.sampleRate);
        sampleRateRead = input.sampleRate;
    }

    followed = sources.readBlock (input.samples, input.backupSamples, input.numSamples, settings.follow, settings.backup);
    followed.host.offline = input.offline;

    EngineBlock block;
    block.host = followed.host;
    block.sampleRate = input.sampleRate;
    block.numSamples = input.numSamples;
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

    return { followed, engine.decide (block, engineSettings) };
}

} // namespace mirelka
