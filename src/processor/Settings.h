#pragma once

#include "../core/timecode/Timecode.h"
#include "OutputSettings.h"

#include <vector>

/** Every setting of the generator, each one entry: its key, default, stored form and rule
    for stored text are given here or, for those both plug-ins have, in OutputSettings, and
    nowhere else. all() lists them in the order of the stored state: the fourteen of the
    first versions, then those added since. Adding a setting is its entry here, its place in
    the list, and its control in the window.
*/
class Settings final : public OutputSettings
{
public:
    Settings();

    AtomicSetting<bool> ltcenabled;
    AtomicSetting<bool> mmcenabled;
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
    AtomicSetting<bool> fps2997; ///< the drop-frame flag of the rate chosen
    AtomicSetting<int> clockMode; ///< the unit of the display's last field
    AtomicSetting<int> midiControlStartVal; ///< the control octave, 0 for none

    /** The project's frame rate and start time, as the host reports them, are followed. */
    AtomicSetting<bool> followProject;

    /** While the transport stands, the outputs carry the frame at its position. */
    AtomicSetting<bool> still;

    LockedSetting<mirelka::Timecode> testStart; ///< where a test run starts
    LockedSetting<juce::String> userBits; ///< as the window shows it; empty for none

    std::span<Setting* const> all() noexcept override { return list; }
    using OutputSettings::all;

private:
    const std::vector<Setting*> list;
};
