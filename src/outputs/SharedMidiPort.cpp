#include "SharedMidiPort.h"

std::unique_ptr<MidiOutputPort> SharedMidiPort::exchange (std::unique_ptr<MidiOutputPort> newPort)
{
    name = newPort != nullptr ? newPort->getName() : juce::String();
    identifier = newPort != nullptr ? newPort->getIdentifier() : juce::String();
    const auto isNowOpen = newPort != nullptr;

    {
        const std::scoped_lock swapping (lock);
        std::swap (port, newPort);
        streamStarted = false;
        open = isNowOpen;
    }

    return newPort;
}

bool SharedMidiPort::send (std::span<const std::uint8_t> message)
{
    return sendAs (message, Role::outsideTheStream);
}

bool SharedMidiPort::sendStartingStream (std::span<const std::uint8_t> message)
{
    return sendAs (message, Role::startsTheStream);
}

bool SharedMidiPort::sendInStream (std::span<const std::uint8_t> message)
{
    return sendAs (message, Role::inTheStream);
}

bool SharedMidiPort::sendAs (std::span<const std::uint8_t> message, Role role)
{
    const std::scoped_lock sending (lock);

    if (port == nullptr || (role == Role::inTheStream && ! streamStarted))
        return false;

    port->sendMessageNow (message);

    if (role == Role::startsTheStream)
        streamStarted = true;

    return true;
}
