#pragma once

#include "../processor/Setting.h"

#include <array>

/** Every setting of the reader plug-in, each one entry, in the order of its stored state.
    Those it shares with the generator have the generator's keys and rules.
*/
class ReaderSettings final
{
public:
    ReaderSettings();

    AtomicSetting<bool> regenerate; ///< the output carries a clean LTC of the timecode read, not the input
    AtomicSetting<bool> midienabled; ///< MTC
    AtomicSetting<bool> artnetenabled;
    LockedSetting<juce::String> midistring; ///< the MIDI destination's name
    LockedSetting<juce::String> ip; ///< the Art-Net address as typed
    AtomicSetting<juce::uint8> streamId;
    AtomicSetting<int> mtcArtnetDelayMs; ///< -1000..1000
    AtomicSetting<int> freewheelFrames; ///< how long the outputs outlast the input, 0..30 frames
    AtomicSetting<bool> jam; ///< after the freewheel, the outputs run on until the input returns
    AtomicSetting<double> ltcLevel; ///< the regenerated LTC's level, dBFS
    AtomicSetting<int> ltcChannel; ///< a mirelka::LtcChannel
    AtomicSetting<bool> smpteRiseTime;

    /** The list, in the order of the stored state. */
    std::array<Setting*, 12> all() noexcept;
    std::array<const Setting*, 12> all() const noexcept;

    JUCE_DECLARE_NON_COPYABLE (ReaderSettings)
};
