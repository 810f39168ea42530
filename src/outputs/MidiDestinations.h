#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <cstdint>
#include <memory>
#include <span>

/** One opened system MIDI destination. */
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    /** The name of the destination this port was opened on. */
    virtual juce::String getName() const = 0;

    /** The identifier of the destination this port was opened on, as the system lists it. */
    virtual juce::String getIdentifier() const = 0;

    /** Sends one whole MIDI message at once, bypassing any queue, without allocating. A
        destination that left the system makes this a message lost, never a wait or a
        crash. [clock thread]
    */
    virtual void sendMessageNow (std::span<const std::uint8_t> message) = 0;
};

/** The system's MIDI destinations: what the plug-in may list and open.

    Everything that touches MIDI outputs goes through this, so that tests can stand in
    for the operating system with destinations of their own.
*/
class MidiDestinations
{
public:
    virtual ~MidiDestinations() = default;

    /** The destinations the system lists now, in its order. [message thread] */
    virtual juce::Array<juce::MidiDeviceInfo> getAvailableDevices() = 0;

    /** Opens a destination by identifier; empty when it cannot be opened. [message thread] */
    virtual std::unique_ptr<MidiOutputPort> openDevice (const juce::String& identifier) = 0;
};

/** The operating system's destinations, through juce::MidiOutput. */
class SystemMidiDestinations final : public MidiDestinations
{
public:
    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override;
    std::unique_ptr<MidiOutputPort> openDevice (const juce::String& identifier) override;
};
