#include "LtcSources.h"

#include <algorithm>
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
    , ltcInputs { LtcInput (sampleRateToRead, 0), LtcInput (sampleRateToRead, 1) }
{
}

void LtcSources::prepare (double sampleRateToRead) noexcept
{
    *this = LtcSources (sampleRateToRead);
}

FollowedPart LtcSources::readPart (const InputAudio& audio, int firstSample, int numSamples, FollowSettings follow, BackupSettings settings) noexcept
{
    auto& main = inputOf (LtcSource::main);
    auto& backup = inputOf (LtcSource::backup);

    // A backup the block does not bring (no second channel) reads nothing, and is not followed.
    if (samplesFollowed == samplesReadAhead)
    {
        samplesReadAhead = main.readAhead (audio, firstSample, numSamples);
        backupReadAhead = settings.on && backup.readAhead (audio, firstSample, samplesReadAhead) > 0;
        samplesFollowed = 0;
    }

    reads[0] = main.followAt (samplesFollowed, follow);
    reads[1] = backupReadAhead ? backup.followAt (samplesFollowed, follow) : FollowedBlock {};

    for (std::size_t i = 0; i < reads.size(); ++i)
        everLocked[i] = everLocked[i] || reads[i].state == ReadingState::locked;

    auto agrees = false;

    if (! settings.on)
        take (LtcSource::main, 0.0);
    else if (isLost (reads[indexOf (inUse)], settings.failoverFrames))
        failOver (continuation(), settings);
    else if (inUse == LtcSource::backup && settings.returnToMain)
        agrees = returnToMain();

    followed = reads[indexOf (inUse)];

    // The part ends where either input may tell otherwise, or where the difference left at
    // a change of source has melted away: until then the outputs follow the source in use
    // with the difference, at its pace plus the melting's.
    auto partEnd = main.nextChangeAfter (samplesFollowed);

    if (backupReadAhead)
        partEnd = std::min (partEnd, backup.nextChangeAfter (samplesFollowed));

    if (const auto difference = differenceNow(); runs (followed) && difference != 0.0)
    {
        const auto samplesToMelt = samplesOf (std::abs (difference) / differencePerSecond);
        partEnd = (int) std::min ((std::int64_t) partEnd, samplesFollowed + std::max (samplesToMelt, (std::int64_t) 1));
        followed.host.seconds += difference;
        followed.host.pace = followed.host.pace.value_or (1.0) - std::copysign (differencePerSecond, difference);
    }

    const auto partSamples = partEnd - samplesFollowed;
    samplesFollowed = partEnd;

    // What is counted in time counts this part's samples from here on.
    for (std::size_t i = 0; i < reads.size(); ++i)
        lockedSamples[i] = reads[i].state == ReadingState::locked ? lockedSamples[i] + partSamples : 0;

    agreedSamples = agrees ? agreedSamples + partSamples : 0;
    samplesSinceTaken += partSamples;
    lastPartSamples = partSamples;
    return { followed, partSamples };
}

std::optional<double> LtcSources::continuation() const noexcept
{
    if (! runs (followed) || ! (sampleRate > 0.0))
        return std::nullopt;

    return followed.host.seconds + lastPartSamples / sampleRate * followed.host.pace.value_or (1.0);
}

double LtcSources::differenceNow() const noexcept
{
    // The difference melts away at a steady rate, far below a frame a second.
    const auto melted = sampleRate > 0.0 ? differencePerSecond * (double) samplesSinceTaken / sampleRate : 0.0;
    return std::abs (differenceTaken) <= melted ? 0.0 : differenceTaken - std::copysign (melted, differenceTaken);
}

void LtcSources::failOver (std::optional<double> expectedSeconds, BackupSettings settings) noexcept
{
    const auto other = inUse == LtcSource::main ? LtcSource::backup : LtcSource::main;
    const auto& read = reads[indexOf (other)];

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
    else if (! everLocked[indexOf (inUse)] && lockedSamples[indexOf (other)] >= samplesOf (agreementSeconds))
    {
        take (other, 0.0);
    }
}

bool LtcSources::returnToMain() noexcept
{
    const auto& main = reads[0];
    const auto& backup = reads[1];
    const auto agrees = main.state == ReadingState::locked && backup.state == ReadingState::locked && main.backward == backup.backward
                        && std::abs (main.host.seconds - backup.host.seconds) < frameSecondsOf (main);

    if (! agrees || agreedSamples < samplesOf (agreementSeconds))
        return agrees;

    take (LtcSource::main, backup.host.seconds + differenceNow() - main.host.seconds);
    return false;
}

void LtcSources::take (LtcSource source, double difference) noexcept
{
    if (source != inUse)
        agreedSamples = 0;

    if (source != inUse || difference != differenceTaken)
    {
        differenceTaken = difference;
        samplesSinceTaken = 0;
    }

    inUse = source;
}

} // namespace mirelka
