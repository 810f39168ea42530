/*
 * Gives the shared settings their keys, defaults and reading rules, and offers the derived
 * plug-in's whole list read-only.
 */
#include "OutputSettings.h"

#include "../core/ltc/LtcSignal.h"
#include "PersistedState.h"
#include "SettingRules.h"

using PersistedState::readBoolean;
using namespace SettingRules;

OutputSettings::OutputSettings (Stored delayAndSignal)
    : midienabled ("midienabled", false, readBoolean)
    , artnetenabled ("artnetenabled", false, readBoolean)
    , midistring ("midistring", noMidi, asText, asText)
    , ip ("ip", "127.0.0.1", asText, asText)
    , streamId ("streamId", 0, readLowByte)
    , mtcArtnetDelayMs ("mtcArtnetDelayMs", 0, readDelay, delayAndSignal)
    , ltcLevel ("ltcLevel", mirelka::LtcLevel::defaultDbfs, readLtcLevel, delayAndSignal, ltcLevelText)
    , ltcChannel ("ltcChannel", (int) mirelka::LtcChannel::left, readLtcChannel, delayAndSignal)
    , smpteRiseTime ("smpteRiseTime", false, readBoolean, delayAndSignal)
{
}

std::span<const Setting* const> OutputSettings::all() const noexcept
{
    // The cast selects the virtual overload; without it this method would call itself for ever.
    const auto entries = const_cast<OutputSettings&> (*this).all();
    // The same array is viewed with const added, not copied, so it must outlive the span.
    return { reinterpret_cast<const Setting* const*> (entries.data()), entries.size() };
}
