#include "ReaderSettings.h"

#include "../core/engine/LtcFollower.h"
#include "../core/engine/LtcSources.h"
#include "../processor/PersistedState.h"

#include <algorithm>

namespace
{
using PersistedState::readBoolean;

/** Frames within the freewheel's range; no text, the default. */
int readFreewheel (const juce::String& text)
{
    if (text.trim().isEmpty())
        return mirelka::FollowSettings {}.freewheelFrames;

    return std::clamp (PersistedState::readInteger (text), 0, mirelka::FollowSettings::maxFreewheelFrames);
}

/** Frames within the failover's range; no text, the default. */
int readFailover (const juce::String& text)
{
    if (text.trim().isEmpty())
        return mirelka::BackupSettings {}.failoverFrames;

    return std::clamp (PersistedState::readInteger (text), 1, mirelka::BackupSettings::maxFailoverFrames);
}

/** A switch that is on unless stored off. */
bool readOnUnlessOff (const juce::String& text) { return text.trim().isEmpty() || readBoolean (text); }
} // namespace

ReaderSettings::ReaderSettings()
    : OutputSettings (Stored::always)
    , regenerate ("regenerate", false, readBoolean)
    , freewheelFrames ("freewheelFrames", mirelka::FollowSettings {}.freewheelFrames, readFreewheel)
    , jam ("jam", false, readBoolean)
    , backupLtc ("backupLtc", false, readBoolean, Stored::unlessDefault)
    , failoverFrames ("failoverFrames", mirelka::BackupSettings {}.failoverFrames, readFailover, Stored::unlessDefault)
    , jumpToFarBackup ("jumpToFarBackup", false, readBoolean, Stored::unlessDefault)
    , returnToMain ("returnToMain", true, readOnUnlessOff, Stored::unlessDefault)
    , list { &regenerate, &midienabled, &artnetenabled, &midistring, &ip, &streamId, &mtcArtnetDelayMs, &freewheelFrames, &jam, &ltcLevel, &ltcChannel, &smpteRiseTime, &backupLtc, &failoverFrames, &jumpToFarBackup, &returnToMain }
{
}
