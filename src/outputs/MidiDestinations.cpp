#include "MidiDestinations.h"

#include "RefilledMidiMessages.h"

namespace
{
class SystemMidiOutputPort final : public MidiOutputPort
{
public:
    explicit SystemMidiOutputPort (std::unique_ptr<juce::MidiOutput> openedOutput)
        : output (std::move (openedOutput))
    {
    }

    juce::String getName() const override { return output->getName(); }

    juce::String getIdentifier() const override { return output->getIdentifier(); }

    void sendMessageNow (std::span<const std::uint8_t> message) override
    {
        if (! message.empty())
            output->sendMessageNow (messages.holding (message));
    }

private:
    std::unique_ptr<juce::MidiOutput> output;
    RefilledMidiMessages messages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemMidiOutputPort)
};
} // namespace

juce::Array<juce::MidiDeviceInfo> SystemMidiDestinations::getAvailableDevices()
{
    return juce::MidiOutput::getAvailableDevices();
}

std::unique_ptr<MidiOutputPort> SystemMidiDestinations::openDevice (const juce::String& identifier)
{
    if (auto output = juce::MidiOutput::openDevice (identifier))
        return std::make_unique<SystemMidiOutputPort> (std::move (output));

    return nullptr;
}
