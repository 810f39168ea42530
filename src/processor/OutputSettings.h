#pragma once

#include "Setting.h"

#include <span>

/** The settings both plug-ins have, each declared here once with its key, default and
    rule: those of the outputs the clock sends on, the delay, and the LTC each puts out.
    Each plug-in's own settings derive from it and add theirs, and all() lists every setting
    of the plug-in in the order of its stored state.
*/
class OutputSettings
{
public:
    /** The MIDI destination of a new instance, and the one that means none. */
    static constexpr const char* noMidi = "No MIDI";

    /** How the delay and the LTC signal's settings are stored: the generator gained them
        after its first versions and stores them only when not the default, the reader has
        stored them from its first version on.
    */
    explicit OutputSettings (Stored delayAndSignal);
    virtual ~OutputSettings() = default;

    AtomicSetting<bool> midienabled; ///< MTC
    AtomicSetting<bool> artnetenabled;
    LockedSetting<juce::String> midistring; ///< the MIDI destination's name
    LockedSetting<juce::String> ip; ///< the Art-Net address as typed
    AtomicSetting<juce::uint8> streamId;

    /** MTC and Art-Net go out as if the host position were this many milliseconds earlier
        (-1000..1000), so that they leave with the audio the host plays this much later.
    */
    AtomicSetting<int> mtcArtnetDelayMs;

    AtomicSetting<double> ltcLevel; ///< dBFS, in tenths of a dB
    AtomicSetting<int> ltcChannel; ///< a mirelka::LtcChannel
    AtomicSetting<bool> smpteRiseTime; ///< LTC's edges rise as SMPTE asks, not as a square wave's

    /** Every setting of the plug-in, in the order of its stored state. */
    virtual std::span<Setting* const> all() noexcept = 0;
    std::span<const Setting* const> all() const noexcept;

    JUCE_DECLARE_NON_COPYABLE (OutputSettings)
};
