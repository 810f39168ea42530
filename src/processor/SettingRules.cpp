#include "SettingRules.h"

#include "../core/ltc/LtcSignal.h"
#include "../core/timecode/OutputDelay.h"
#include "PersistedState.h"

namespace SettingRules
{
juce::String asText (const juce::String& text) { return text; }

juce::uint8 readLowByte (const juce::String& text) { return (juce::uint8) (PersistedState::readInteger (text) & 0xff); }

int readDelay (const juce::String& text) { return mirelka::OutputDelay::clamped (PersistedState::readInteger (text)); }

double readLtcLevel (const juce::String& text) { return mirelka::LtcLevel::readStored (text.toStdString()); }

juce::String ltcLevelText (double dbfs) { return mirelka::LtcLevel::storedText (dbfs); }

int readLtcChannel (const juce::String& text) { return (int) mirelka::ltcChannelOf (PersistedState::readInteger (text)); }
} // namespace SettingRules
