#include "ReaderSettings.h"

#include "../core/LtcFollower.h"
#include "../core/LtcSignal.h"
#include "../processor/PersistedState.h"
#include "../processor/SettingRules.h"

#include <algorithm>

namespace
{
using PersistedState::readBoolean;
using namespace SettingRules;

/** Frames within the freewheel's range; no text, the default. */
int readFreewheel (const juce::String& text)
{
    if (text.trim().isEmpty())
        return mirelka::FollowSettings {}.freewheelFrames;

    return std::clamp (PersistedState::readInteger (text), 0, mirelka::FollowSettings::maxFreewheelFrames);
}
} // namespace

ReaderSettings::ReaderSettings()
    : regenerate ("regenerate", false, readBoolean), midienabled ("midienabled", false, readBoolean), artnetenabled ("artnetenabled", false, readBoolean), midistring ("midistring", "No MIDI", asText, asText), ip ("ip", "127.0.0.1", asText, asText), streamId ("streamId", 0, readLowByte), mtcArtnetDelayMs ("mtcArtnetDelayMs", 0, readDelay), freewheelFrames ("freewheelFrames", mirelka::FollowSettings {}.freewheelFrames, readFreewheel), jam ("jam", false, readBoolean), ltcLevel ("ltcLevel", mirelka::LtcLevel::defaultDbfs, readLtcLevel, Stored::always, ltcLevelText), ltcChannel ("ltcChannel", (int) mirelka::LtcChannel::left, readLtcChannel), smpteRiseTime ("smpteRiseTime", false, readBoolean)
{
}

std::array<Setting*, 12> ReaderSettings::all() noexcept
{
    return { &regenerate, &midienabled, &artnetenabled, &midistring, &ip, &streamId, &mtcArtnetDelayMs, &freewheelFrames, &jam, &ltcLevel, &ltcChannel, &smpteRiseTime };
}

std::array<const Setting*, 12> ReaderSettings::all() const noexcept
{
    const auto entries = const_cast<ReaderSettings&> (*this).all();
    std::array<const Setting*, 12> constEntries {};
    std::copy (entries.begin(), entries.end(), constEntries.begin());
    return constEntries;
}
