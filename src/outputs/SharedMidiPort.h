#pragma once

#include "MidiDestinations.h"

#include <mutex>

/** The open MIDI port, replaced by the message thread while the clock thread sends MTC and
    MMC through it.

    The lock is held only for a pointer swap or for one send, so a sender never waits longer
    than one send; a thread that waits sleeps rather than spin, as a real-time clock thread
    spinning on a preempted message thread could keep it from ever letting go. A new port is opened before it is swapped in and an old one destroyed after
    it is swapped out, both outside the lock: no send ever runs on a port being destroyed.

    A stream of messages that means something to a receiver only after the message that
    starts it (MTC quarter frames after their full frame) starts anew on every port put in
    place: until its first message went out on that port, the rest are skipped.
*/
class SharedMidiPort final
{
public:
    SharedMidiPort() = default;

    /** Puts newPort (or nothing) in place and hands back the previous port, so that the
        caller destroys it outside the lock. [message thread]
    */
    [[nodiscard]] std::unique_ptr<MidiOutputPort> exchange (std::unique_ptr<MidiOutputPort> newPort);

    /** Sends on the current port; returns false when none is open. [clock thread] */
    bool send (std::span<const std::uint8_t> message);

    /** Sends the message that starts the stream on the current port; returns false when
        none is open. [clock thread]
    */
    bool sendStartingStream (std::span<const std::uint8_t> message);

    /** Sends a message of the stream, once it started on the current port; returns false
        when it was skipped. [clock thread]
    */
    bool sendInStream (std::span<const std::uint8_t> message);

    /** True while a port is in place. [any thread] */
    bool isOpen() const noexcept { return open.load(); }

    /** The name of the port in place, empty when none. [message thread] */
    const juce::String& getName() const noexcept { return name; }

    /** The identifier of the destination of the port in place, empty when none. [message thread] */
    const juce::String& getIdentifier() const noexcept { return identifier; }

private:
    enum class Role
    {
        outsideTheStream,
        startsTheStream,
        inTheStream
    };

    bool sendAs (std::span<const std::uint8_t> message, Role role);

    std::mutex lock;
    std::unique_ptr<MidiOutputPort> port;
    bool streamStarted = false;
    std::atomic<bool> open { false };
    juce::String name, identifier;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedMidiPort)
};
