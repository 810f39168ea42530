#include "LtcSources.h"

#include <cmath>

namespace mirelka
{
namespace
{
/** Whether the outputs run from a read: forward, or backward frame by frame. */
bool runs (const FollowedBlock& read) noexcept { return read.host.playing || read.backward; }

/** A source is lost once it misses more frames than the failover allows, or holds no lock. */
bool isLost (const FollowedBlock& read, int failoverFrames) noexcept
{
    return read.state == ReadingState::noLtc || read.missingFrames > failoverFrames;
}

/** One frame of a read's rate, in seconds. */
double frameSecondsOf (const FollowedBlock& read) noexcept
{
    const auto& rate = read.host.frameRate.value_or (HostFrameRate {});
    return rate.baseFps > 0 ? 1.0 / frameRateOrThirty (*followedHostRate (rate, true)).exactFps : 0.0;
}
} // namespace

LtcSources::LtcSources (double sampleRateToRead) noexcept
    : sampleRate (sampleRateToRead)
    , inputs { LtcInput (sampleRateToRead), LtcInput (sampleRateToRead) }
{
}

void LtcSources::prepare (double sampleRateToRead) noexcept
{
    *this = LtcSources (sampleRateToRead);
}

FollowedBlock LtcSources::readBlock (const float* main, const float* backup, int numSamples, FollowSettings follow, BackupSettings settings) noexcept
{
    reads[0] = inputs[0].readBlock (main, numSamples, follow);
    reads[1] = settings.on && backup != nullptr ? inputs[1].readBlock (backup, numSamples, follow) : FollowedBlock {};

    const auto blockSeconds = sampleRate > 0.0 ? numSamples / sampleRate : 0.0;

    for (std::size_t i = 0; i < reads.size(); ++i)
    {
        everLocked[i] = everLocked[i] || reads[i].state == ReadingState::locked;
        lockedSeconds[i] = reads[i].state == ReadingState::locked ? lockedSeconds[i] + blockSeconds : 0.0;
    }

    if (! settings.on)
    {
        take (LtcSource::main, 0.0);
    }
    else if (isLost (reads[indexOf (inUse)], settings.failoverFrames))
    {
        failOver (continuation (blockSeconds), settings);
    }
    else if (inUse == LtcSource::backup && settings.returnToMain)
    {
        returnToMain (blockSeconds);
    }
    else
    {
        agreedSeconds = 0.0;
    }

    followed = reads[indexOf (inUse)];

    if (runs (followed))
    {
        followed.host.seconds += differenceSeconds;

        // The difference melts away in steps far below a frame, block by block.
        const auto step = differencePerSecond * blockSeconds;
        differenceSeconds = std::abs (differenceSeconds) <= step ? 0.0 : differenceSeconds - std::copysign (step, differenceSeconds);
    }

    return followed;
}

std::optional<double> LtcSources::continuation (double blockSeconds) const noexcept
{
    if (! runs (followed))
        return std::nullopt;

    return followed.host.seconds + blockSeconds * followed.host.pace.value_or (1.0);
}

void LtcSources::failOver (std::optional<double> expectedSeconds, BackupSettings settings) noexcept
{
    const auto other = inUse == LtcSource::main ? LtcSource::backup : LtcSource::main;
    const auto& read = reads[indexOf (other)];
    agreedSeconds = 0.0;

    if (read.state != ReadingState::locked || ! runs (read))
        return;

    // Where the outputs run, the other source takes over within a frame of them, or as a
    // jump where set; where they stand, there is nothing to continue, and a source that
    // never held its lock (an input not connected) gives way once the other has held its
    // own for a second: both lock within a few frames of their start.
    if (expectedSeconds.has_value())
    {
        const auto difference = *expectedSeconds - read.host.seconds;

        if (std::abs (difference) < frameSecondsOf (read) && read.backward == followed.backward)
            take (other, difference);
        else if (settings.jumpToFarBackup)
            take (other, 0.0);
    }
    else if (! everLocked[indexOf (inUse)] && lockedSeconds[indexOf (other)] >= agreementSeconds)
    {
        take (other, 0.0);
    }
}

void LtcSources::returnToMain (double blockSeconds) noexcept
{
    const auto& main = reads[0];
    const auto& backup = reads[1];
    const auto agrees = main.state == ReadingState::locked && backup.state == ReadingState::locked && main.backward == backup.backward
                        && std::abs (main.host.seconds - backup.host.seconds) < frameSecondsOf (main);
    agreedSeconds = agrees ? agreedSeconds + blockSeconds : 0.0;

    if (agreedSeconds >= agreementSeconds)
        take (LtcSource::main, backup.host.seconds + differenceSeconds - main.host.seconds);
}

void LtcSources::take (LtcSource source, double difference) noexcept
{
    if (source != inUse)
        agreedSeconds = 0.0;

    inUse = source;
    differenceSeconds = difference;
}

} // namespace mirelka
