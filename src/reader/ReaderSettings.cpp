#include "ReaderSettings.h"

#include "../core/engine/LtcFollower.h"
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
} // namespace

ReaderSettings::ReaderSettings()
    : OutputSettings (Stored::always)
    , regenerate ("regenerate", false, readBoolean)
    , freewheelFrames ("freewheelFrames", mirelka::FollowSettings {}.freewheelFrames, readFreewheel)
    , jam ("jam", false, readBoolean)
    , list { &regenerate, &midienabled, &artnetenabled, &midistring, &ip, &streamId, &mtcArtnetDelayMs, &freewheelFrames, &jam, &ltcLevel, &ltcChannel, &smpteRiseTime }
{
}
