#include "MidiDestinations.h"

#include <algorithm>
#include <array>

namespace
{
/** juce::MidiMessage keeps up to eight bytes in itself and takes longer messages from the
    heap. So that a send allocates nothing, a message of each length up to the longest the
    plug-in sends is made once, with the port, and its bytes are written over for each
    send. JUCE offers no writable access to them, but they belong to a message that this
    owns and never shares.
*/
class RefilledMidiMessages final
{
public:
    static constexpr std::size_t longest = 16;

    RefilledMidiMessages()
    {
        const std::array<std::uint8_t, longest> zeros {};

        for (std::size_t length = 1; length <= longest; ++length)
            messages[length - 1] = juce::MidiMessage (zeros.data(), (int) length);
    }

    /** The message of these bytes; one longer than any the plug-in sends is made anew. */
    const juce::MidiMessage& holding (std::span<const std::uint8_t> bytes)
    {
        if (bytes.empty() || bytes.size() > longest)
        {
            longer = juce::MidiMessage (bytes.data(), (int) bytes.size());
            return longer;
        }

        auto& message = messages[bytes.size() - 1];
        std::copy (bytes.begin(), bytes.end(), const_cast<std::uint8_t*> (message.getRawData()));
        return message;
    }

private:
    std::array<juce::MidiMessage, longest> messages;
    juce::MidiMessage longer;
};

class SystemMidiOutputPort final : public MidiOutputPort
{
public:
    explicit SystemMidiOutputPort (std::unique_ptr<juce::MidiOutput> openedOutput)
        : output (std::move (openedOutput))
    {
    }

    juce::String getName() const override { return output->getName(); }

    juce::String getIdentifier() const override { return output->getIdentifier(); }

    void sendMessageNow (std::span<const std::uint8_t> message) override { output->sendMessageNow (messages.holding (message)); }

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
