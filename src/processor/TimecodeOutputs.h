#pragma once

#include "../outputs/MidiDestinations.h"
#include "../outputs/MidiTimecodeSender.h"
#include "../outputs/TimecodeGeneratorHiRes.h"
#include "ArtNetOutput.h"
#include "MtcOutput.h"
#include "OutputSettings.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

/** The outputs the clock sends on, as a plug-in has them: MTC, its user bits and MMC Locates
    through the MIDI destination chosen, ArtTimeCode to the address set. The clock's
    callbacks send what the settings let through at the moment of sending; the MIDI port is
    kept in line with the destination chosen and the destinations the system lists, once a
    second and at once when the choice changes.
*/
class TimecodeOutputs final : private juce::Timer, private juce::AsyncUpdater
{
public:
    /** The outputs read the settings: the switches on the clock's thread at every send, the
        destination on the message thread. [message thread]
    */
    TimecodeOutputs (std::shared_ptr<MidiDestinations> midiDestinations, const OutputSettings& settingsToRead);

    /** Stops every tick before releasing what the ticks use. [message thread] */
    ~TimecodeOutputs() override;

    mirelka::TimecodeGeneratorHiRes& clock() noexcept { return *timecodeClock; }
    const mirelka::TimecodeGeneratorHiRes& clock() const noexcept { return *timecodeClock; }

    /** The user bits a full frame is followed by: mirelka::UserBits::packed, 0 for none.
        [any thread]
    */
    void setUserBits (std::uint64_t packed) noexcept { userBitsInUse = packed; }
    std::uint64_t getUserBits() const noexcept { return userBitsInUse; }

    /** Sends Art-Net to this address from the next packet on. [any thread but the audio and
        clock threads]
    */
    void setArtNetAddress (const juce::String& address) { artNet.setDestination (address); }

    /** Which of the outputs the clock drives are on. */
    struct OutputsOn
    {
        bool any = false; ///< the clock runs for them
        bool mtc = false; ///< one that carries MTC is on
    };

    /** [any thread] */
    OutputsOn outputsOn() const noexcept;

    /** Brings the MIDI port in line with the destination chosen now: on the message thread
        at once, from any other thread as soon as the message thread gets to it. [any thread
        but the audio and clock threads]
    */
    void followMidiDestinationNow();

    /** Opens, keeps or closes the MIDI port so that it matches the destination chosen and
        the destinations the system lists now: a port whose destination left is closed, and
        a destination of the chosen name is opened, under whatever identifier it is listed.
        [message thread]
    */
    void updateMidiOutput();

    /** The destinations the window lists and updateMidiOutput() opens. [message thread] */
    MidiDestinations& getMidiDestinations() noexcept { return *destinations; }

    /** Why Art-Net packets cannot go out, in the system's words; empty while they do.
        [message thread]
    */
    juce::String getArtNetSendError() const;

    /** True when the last attempt found the chosen MIDI destination but could not open it.
        [message thread]
    */
    bool midiDestinationFailedToOpen() const noexcept { return midiOpenFailed; }

    MidiTimecodeSender midiOutput;

private:
    void timerCallback() override { updateMidiOutput(); }
    void handleAsyncUpdate() override { updateMidiOutput(); }

    const OutputSettings& settings;
    std::shared_ptr<MidiDestinations> destinations;
    std::atomic<std::uint64_t> userBitsInUse { 0 };
    MtcOutput mtc;
    ArtNetOutput artNet;

    /** Every output the clock's callbacks drive, in the order they hear each message. */
    const std::vector<TimecodeOutput*> driven;

    bool midiOpenFailed = false; ///< [message thread]

    // Declared last, so that it goes first: its thread calls into everything above.
    std::unique_ptr<mirelka::TimecodeGeneratorHiRes> timecodeClock;

    JUCE_DECLARE_NON_COPYABLE (TimecodeOutputs)
};
