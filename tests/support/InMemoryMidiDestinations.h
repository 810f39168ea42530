#pragma once

#include "outputs/MidiDestinations.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <mutex>
#include <vector>

/** MIDI destinations that exist only in memory: a test plugs them in and out as a user
    plugs devices, and reads back every message sent, with the clock reading at which it
    was sent, and the events of opening and closing ports.

    A destination that is unplugged takes its ports' connection with it, as a system's
    does: what is sent on such a port afterwards is lost, also once the destination is
    back, under its old identifier or a new one; only a port opened anew reaches it.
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

    /** Plugs a destination in, or back in. [any thread] */
    void addDestination (const juce::String& name, const juce::String& identifier);

    /** Unplugs a destination. [any thread] */
    void removeDestination (const juce::String& identifier);

    /** A destination that is listed but refuses to be opened, as one held by another
        program may; false lets it open again.
    */
    void setRefusesToOpen (const juce::String& identifier, bool refuses);

    /** Every send from now on takes this long after its message reached the destination,
        as an interface does that must pass the bytes on before it returns. [any thread]
    */
    void setSendDurationMs (double durationMs);

    /** Everything that reached a destination so far, in sending order. [any thread] */
    std::vector<SentMessage> getSentMessages() const;

    /** Everything sent on a port whose destination had been unplugged. [any thread] */
    std::vector<SentMessage> getLostMessages() const;

    /** "open ID" and "close ID", in the order they happened. [any thread] */
    std::vector<juce::String> getPortEvents() const;

    /** How often destinations were listed, or ports opened or closed, on a thread other
        than the message thread. [any thread]
    */
    int getCallsOffTheMessageThread() const;

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override;
    std::unique_ptr<MidiOutputPort> openDevice (const juce::String& identifier) override;

private:
    class Port;

    /** A destination while it is plugged in; each plugging in has a number of its own. */
    struct Connection
    {
        juce::MidiDeviceInfo destination;
        int number = 0;
    };

    /** What the destinations and their ports share; it outlives the destinations, as
        ports may be destroyed after them.
    */
    struct System
    {
        mutable std::mutex lock;
        std::vector<Connection> connected;
        int connectionsMade = 0;
        juce::StringArray refusing;
        std::vector<SentMessage> messages, lost;
        std::vector<juce::String> portEvents;
        int callsOffTheMessageThread = 0;
        double sendDurationMs = 0;

        /** [lock held] */
        void noteCallingThread();
    };

    std::function<double()> clock;
    std::shared_ptr<System> system = std::make_shared<System>();
};

/** The messages stamped at or after fromMs. */
inline std::vector<InMemoryMidiDestinations::SentMessage> stampedFrom (const std::vector<InMemoryMidiDestinations::SentMessage>& messages, double fromMs)
{
    std::vector<InMemoryMidiDestinations::SentMessage> later;
    std::copy_if (messages.begin(), messages.end(), std::back_inserter (later), [fromMs] (const auto& m)
                  { return m.timeMs >= fromMs; });
    return later;
}
