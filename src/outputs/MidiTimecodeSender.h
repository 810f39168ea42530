#pragma once

#include "../core/timecode/Timecode.h"
#include "../core/timecode/UserBits.h"
#include "SharedMidiPort.h"

/** MIDI timecode on the chosen MIDI port: MTC quarter frames and full frames while the
    host plays, the user bits after a full frame, and MMC Locate to the stopped position.

    Owns the port, which the message thread replaces while the clock thread sends through
    it (see SharedMidiPort). Messages are built in place and sent without allocating.
    Messages to a closed port are skipped, and so are quarter frames to a port that got no
    full frame yet. The processor decides when each message goes; this knows how.
*/
class MidiTimecodeSender final
{
public:
    MidiTimecodeSender() = default;

    /** Puts newPort (or nothing) in place and hands back the previous port, for the caller
        to destroy. [message thread]
    */
    [[nodiscard]] std::unique_ptr<MidiOutputPort> exchange (std::unique_ptr<MidiOutputPort> newPort) { return port.exchange (std::move (newPort)); }

    /** True while a port is in place. [any thread] */
    bool isOpen() const noexcept { return port.isOpen(); }

    /** The name of the port in place, empty when none. [message thread] */
    const juce::String& getName() const noexcept { return port.getName(); }

    /** The identifier of the destination of the port in place, empty when none. [message thread] */
    const juce::String& getIdentifier() const noexcept { return port.getIdentifier(); }

    /** One MTC quarter-frame piece. [clock thread] */
    void sendQuarterFrame (int piece, int nibble);

    /** The MTC full frame of a timecode. [clock thread] */
    void sendFullFrame (const mirelka::Timecode& time, mirelka::FrameRateIndex rateIndex);

    /** The MTC user bits message, which follows a full frame. [clock thread] */
    void sendUserBits (const mirelka::UserBits& bits);

    /** MMC Locate to a timecode. [clock thread] */
    void sendLocate (const mirelka::Timecode& time, mirelka::FrameRateIndex rateIndex);

private:
    SharedMidiPort port;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiTimecodeSender)
};
