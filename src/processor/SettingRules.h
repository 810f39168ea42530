#pragma once

#include <juce_core/juce_core.h>

/** How settings that both plug-ins have read their stored text and write it, one rule
    each, so that the same setting reads alike in either plug-in's state.
*/
namespace SettingRules
{
/** Text stored as it stands. */
juce::String asText (const juce::String& text);

/** An Art-Net stream id: the number's low byte. */
juce::uint8 readLowByte (const juce::String& text);

/** The MTC & Art-Net delay in milliseconds, within its range. */
int readDelay (const juce::String& text);

/** The LTC level in dBFS, within its range, in tenths of a dB. */
double readLtcLevel (const juce::String& text);
juce::String ltcLevelText (double dbfs);

/** A mirelka::LtcChannel; a number that is none reads as the left channel. */
int readLtcChannel (const juce::String& text);
} // namespace SettingRules
