#include "ReaderEngine.h"

#include "HostFrameRate.h"

#include <cmath>

namespace mirelka
{

ReaderBlock ReaderEngine::decide (const ReaderInput& input, const ReaderEngineSettings& settings) noexcept
{
    if (input.sampleRate != sampleRateRead && input.sampleRate > 0.0)
    {
        ltcInput.prepare (input.sampleRate);
        sampleRateRead = input.sampleRate;
    }

    followed = ltcInput.readBlock (input.samples, input.numSamples, settings.follow);
    followed.host.offline = input.offline;

    EngineBlock block;
    block.host = followed.host;
    block.sampleRate = input.sampleRate;
    block.numSamples = input.numSamples;
    block.readClockMs = input.readClockMs;
    block.sourceMoved = movedAwayFromTheLock (input);

    // The rate read is the project's rate, always followed; the input's user bits go into
    // the regenerated LTC as they came.
    EngineSettings engineSettings;
    engineSettings.followProject = true;
    engineSettings.still = followed.backward;
    engineSettings.ltcEnabled = settings.regenerate;
    engineSettings.mtcEnabled = settings.mtcEnabled;
    engineSettings.artNetEnabled = settings.artNetEnabled;
    engineSettings.delayMs = settings.delayMs;
    engineSettings.userBits = UserBits::unpacked (ltcInput.userBits()).value_or (UserBits {});
    engineSettings.ltcSignal = settings.ltcSignal;

    const auto& decisions = engine.decide (block, engineSettings);
    followLock (decisions, input);
    return { followed, decisions };
}

bool ReaderEngine::movedAwayFromTheLock (const ReaderInput& input) const noexcept
{
    if (lockFollowed == 0 || ! followed.host.playing || ! followed.host.frameRate.has_value() || ! (input.sampleRate > 0.0))
        return false;

    const auto rate = timecodeRateOfHost (*followed.host.frameRate);

    if (! rate.has_value())
        return false;

    const auto frameSeconds = 1.0 / frameRates[(std::size_t) *rate].exactFps;
    return std::abs (followed.host.seconds - (lockSeconds + secondsSinceLock)) >= frameSeconds;
}

void ReaderEngine::followLock (const BlockDecisions& decisions, const ReaderInput& input) noexcept
{
    if (! decisions.clock.running || decisions.clock.still)
    {
        lockFollowed = 0;
        return;
    }

    if (decisions.clock.lockId != lockFollowed)
    {
        lockFollowed = decisions.clock.lockId;
        lockSeconds = followed.host.seconds;
        secondsSinceLock = 0;
    }

    if (input.sampleRate > 0.0)
        secondsSinceLock += input.numSamples / input.sampleRate;
}

} // namespace mirelka
