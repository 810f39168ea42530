#pragma once

#include "../core/Timecode.h"
#include "Setting.h"

#include <array>

/** Every setting of the plug-in, each one entry: its key, default, stored form and rule
    for stored text are given here and nowhere else. all() lists them in the order of the
    stored state: the fourteen of the first versions, then those added since. Adding a
    setting is one entry here, one in all(), and its control in the window.
*/
class Settings final
{
public:
    Settings();

    AtomicSetting<bool> ltcenabled;
    AtomicSetting<bool> midienabled;
    AtomicSetting<bool> mmcenabled;
    AtomicSetting<bool> artnetenabled;
    LockedSetting<juce::String> midistring; ///< the MIDI destination's name
    AtomicSetting<bool> offsetenabled;

    /** The offset in milliseconds. Written by the window (and a restore) and by the MIDI
        control notes on the audio thread: a note's offset is worked out from the value it
        replaces and is exchanged against that value only, so that it never undoes an offset
        typed meanwhile; where the exchange fails the typed offset stands, and neither thread
        ever waits for the other.
    */
    AtomicSetting<int> offsetval;

    AtomicSetting<int> offsetmsf;
    AtomicSetting<int> fps; ///< the rate chosen, an index that a stored project may hold outside 0..5
    LockedSetting<juce::String> ip; ///< the Art-Net address as typed
    AtomicSetting<juce::uint8> streamId;
    AtomicSetting<bool> fps2997; ///< the drop-frame flag of the rate chosen
    AtomicSetting<int> clockMode; ///< the unit of the display's last field
    AtomicSetting<int> midiControlStartVal; ///< the control octave, 0 for none

    /** MTC and Art-Net go out as if the host position were this many milliseconds earlier
        (-1000..1000), so that they leave with the audio the host plays this much later.
    */
    AtomicSetting<int> mtcArtnetDelayMs;

    /** The project's frame rate and start time, as the host reports them, are followed. */
    AtomicSetting<bool> followProject;

    /** While the transport stands, the outputs carry the frame at its position. */
    AtomicSetting<bool> still;

    LockedSetting<mirelka::Timecode> testStart; ///< where a test run starts
    LockedSetting<juce::String> userBits; ///< as the window shows it; empty for none

    AtomicSetting<double> ltcLevel; ///< dBFS, in tenths of a dB
    AtomicSetting<int> ltcChannel; ///< a mirelka::LtcChannel
    AtomicSetting<bool> smpteRiseTime; ///< LTC's edges rise as SMPTE asks, not as a square wave's

    /** The list, in the order of the stored state. */
    std::array<Setting*, 22> all() noexcept;
    std::array<const Setting*, 22> all() const noexcept;

    JUCE_DECLARE_NON_COPYABLE (Settings)
};
