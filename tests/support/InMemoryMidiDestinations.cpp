#include "InMemoryMidiDestinations.h"

class InMemoryMidiDestinations::Port final : public MidiOutputPort
{
public:
    Port (juce::MidiDeviceInfo openedDestination, std::shared_ptr<Log> sharedLog, std::function<double()> clockToUse)
        : destination (std::move (openedDestination))
        , log (std::move (sharedLog))
        , clock (std::move (clockToUse))
    {
        const std::scoped_lock locked (log->lock);
        log->portEvents.push_back ("open " + destination.identifier);
    }

    ~Port() override
    {
        const std::scoped_lock locked (log->lock);
        log->portEvents.push_back ("close " + destination.identifier);
    }

    juce::String getName() const override { return destination.name; }

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        const auto* data = message.getRawData();
        SentMessage sent { destination.identifier, { data, data + message.getRawDataSize() }, clock() };

        const std::scoped_lock locked (log->lock);
        log->messages.push_back (std::move (sent));
    }

private:
    juce::MidiDeviceInfo destination;
    std::shared_ptr<Log> log;
    std::function<double()> clock;
};

InMemoryMidiDestinations::InMemoryMidiDestinations (std::function<double()> clockToUse)
    : clock (std::move (clockToUse))
{
}

void InMemoryMidiDestinations::addDestination (const juce::String& name, const juce::String& identifier)
{
    destinations.add ({ name, identifier });
}

void InMemoryMidiDestinations::removeDestination (const juce::String& identifier)
{
    destinations.removeIf ([&] (const auto& info)
                           { return info.identifier == identifier; });
}

void InMemoryMidiDestinations::setRefusesToOpen (const juce::String& identifier, bool refuses)
{
    refusing.removeString (identifier);

    if (refuses)
        refusing.add (identifier);
}

std::vector<InMemoryMidiDestinations::SentMessage> InMemoryMidiDestinations::getSentMessages() const
{
    const std::scoped_lock locked (log->lock);
    return log->messages;
}

std::vector<juce::String> InMemoryMidiDestinations::getPortEvents() const
{
    const std::scoped_lock locked (log->lock);
    return log->portEvents;
}

juce::Array<juce::MidiDeviceInfo> InMemoryMidiDestinations::getAvailableDevices()
{
    return destinations;
}

std::unique_ptr<MidiOutputPort> InMemoryMidiDestinations::openDevice (const juce::String& identifier)
{
    for (const auto& info : destinations)
        if (info.identifier == identifier && ! refusing.contains (identifier))
            return std::make_unique<Port> (info, log, clock);

    return nullptr;
}
