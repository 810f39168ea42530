#pragma once

#include "outputs/MidiDestinations.h"

#include <functional>
#include <mutex>
#include <vector>

/** MIDI destinations that exist only in memory: a test adds and removes them as a user
    plugs devices in and out, and reads back every message sent, with the clock reading
    at which it was sent and the events of opening and closing ports.
*/
class InMemoryMidiDestinations final : public MidiDestinations
{
public:
    struct SentMessage
    {
        juce::String identifier; ///< of the destination it went to
        std::vector<juce::uint8> bytes;
        double timeMs = 0;
    };

    /** The clock readings stamped on sent messages; a test may give its own. */
    explicit InMemoryMidiDestinations (std::function<double()> clock = []
                                       { return juce::Time::getMillisecondCounterHiRes(); });

    void addDestination (const juce::String& name, const juce::String& identifier);
    void removeDestination (const juce::String& identifier);

    /** A destination that is listed but refuses to be opened, as one held by another
        program may; false lets it open again.
    */
    void setRefusesToOpen (const juce::String& identifier, bool refuses);

    /** Everything sent so far, in sending order. [any thread] */
    std::vector<SentMessage> getSentMessages() const;

    /** "open ID" and "close ID", in the order they happened. [any thread] */
    std::vector<juce::String> getPortEvents() const;

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override;
    std::unique_ptr<MidiOutputPort> openDevice (const juce::String& identifier) override;

private:
    class Port;

    /** Outlives the ports, which may be destroyed after the destinations are gone. */
    struct Log
    {
        std::mutex lock;
        std::vector<SentMessage> messages;
        std::vector<juce::String> portEvents;
    };

    std::function<double()> clock;
    std::shared_ptr<Log> log = std::make_shared<Log>();
    juce::Array<juce::MidiDeviceInfo> destinations;
    juce::StringArray refusing;
};
