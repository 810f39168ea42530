/*
 * Plays the part of the system's MIDI outputs in memory: destinations are entries in a list, and
 * what is sent to an open port is recorded with its time. The ports share one System with the
 * object that opened them and keep it alive, so a port can still record after that object is gone.
 * The methods take the System's lock before touching its lists and counts. Listing, opening and
 * closing also note whether they ran on the message thread; sending does not.
 */
#include "InMemoryMidiDestinations.h"

#include <algorithm>
#include <thread>

class InMemoryMidiDestinations::Port final : public MidiOutputPort
{
public:
    /** [system's lock held, by openDevice] */
    Port (Connection openedOn, std::shared_ptr<System> sharedSystem, std::function<double()> clockToUse)
        : connection (std::move (openedOn))
        , system (std::move (sharedSystem))
        , clock (std::move (clockToUse))
    {
        system->portEvents.push_back ("open " + connection.destination.identifier);
    }

    ~Port() override
    {
        // Locked here, unlike in the constructor, because a port's owner destroys it outside
        // openDevice.
        const std::scoped_lock locked (system->lock);
        system->noteCallingThread();
        system->portEvents.push_back ("close " + connection.destination.identifier);
    }

    juce::String getName() const override { return connection.destination.name; }
    juce::String getIdentifier() const override { return connection.destination.identifier; }

    void sendMessageNow (std::span<const std::uint8_t> message) override
    {
        // The bytes are copied, as the span does not own them, and the clock is read before the
        // lock, so that waiting for it does not shift the time.
        SentMessage sent { connection.destination.identifier, { message.begin(), message.end() }, clock() };

        double sendDurationMs = 0;

        {
            const std::scoped_lock locked (system->lock);
            // Compared by connection number, not identifier: a port opened on connection 1 still
            // loses its messages once its destination is removed and added again as connection 2.
            const auto stillConnected = std::any_of (system->connected.begin(), system->connected.end(), [this] (const auto& c)
                                                     { return c.number == connection.number; });
            (stillConnected ? system->messages : system->lost).push_back (std::move (sent));
            sendDurationMs = system->sendDurationMs;
        }

        // Sleeps after the lock is released, so a slow send holds up its caller but not threads
        // reading the messages, which already include this one.
        if (sendDurationMs > 0)
            std::this_thread::sleep_for (std::chrono::duration<double, std::milli> (sendDurationMs));
    }

private:
    Connection connection;
    std::shared_ptr<System> system;
    std::function<double()> clock;
};

void InMemoryMidiDestinations::System::noteCallingThread()
{
    // Needs the lock held by the caller. Without a MessageManager, a call counts as off the
    // message thread.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        ++callsOffTheMessageThread;
}

InMemoryMidiDestinations::InMemoryMidiDestinations (std::function<double()> clockToUse)
    : clock (std::move (clockToUse))
{
}

void InMemoryMidiDestinations::addDestination (const juce::String& name, const juce::String& identifier)
{
    const std::scoped_lock locked (system->lock);
    system->connected.push_back ({ { name, identifier }, ++system->connectionsMade });
}

void InMemoryMidiDestinations::removeDestination (const juce::String& identifier)
{
    const std::scoped_lock locked (system->lock);
    // Ports already open stay open; what they send from now on goes to the lost messages.
    std::erase_if (system->connected, [&] (const auto& c)
                   { return c.destination.identifier == identifier; });
}

void InMemoryMidiDestinations::setRefusesToOpen (const juce::String& identifier, bool refuses)
{
    const std::scoped_lock locked (system->lock);
    system->refusing.removeString (identifier);

    if (refuses)
        system->refusing.add (identifier);
}

void InMemoryMidiDestinations::setSendDurationMs (double durationMs)
{
    const std::scoped_lock locked (system->lock);
    system->sendDurationMs = durationMs;
}

std::vector<InMemoryMidiDestinations::SentMessage> InMemoryMidiDestinations::getSentMessages() const
{
    const std::scoped_lock locked (system->lock);
    return system->messages;
}

std::vector<InMemoryMidiDestinations::SentMessage> InMemoryMidiDestinations::getLostMessages() const
{
    const std::scoped_lock locked (system->lock);
    return system->lost;
}

std::vector<juce::String> InMemoryMidiDestinations::getPortEvents() const
{
    const std::scoped_lock locked (system->lock);
    return system->portEvents;
}

int InMemoryMidiDestinations::getCallsOffTheMessageThread() const
{
    const std::scoped_lock locked (system->lock);
    return system->callsOffTheMessageThread;
}

juce::Array<juce::MidiDeviceInfo> InMemoryMidiDestinations::getAvailableDevices()
{
    const std::scoped_lock locked (system->lock);
    system->noteCallingThread();
    juce::Array<juce::MidiDeviceInfo> listed;

    for (const auto& c : system->connected)
        listed.add (c.destination);

    return listed;
}

std::unique_ptr<MidiOutputPort> InMemoryMidiDestinations::openDevice (const juce::String& identifier)
{
    const std::scoped_lock locked (system->lock);
    system->noteCallingThread();

    if (system->refusing.contains (identifier))
        return nullptr;

    // With duplicate identifiers, the one added first is opened.
    for (const auto& c : system->connected)
        if (c.destination.identifier == identifier)
            return std::make_unique<Port> (c, system, clock);

    return nullptr;
}
