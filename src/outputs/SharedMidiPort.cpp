#include "SharedMidiPort.h"

std::unique_ptr<MidiOutputPort> SharedMidiPort::exchange (std::unique_ptr<MidiOutputPort> newPort)
{
    name = newPort != nullptr ? newPort->getName() : juce::String();
    const auto isNowOpen = newPort != nullptr;

    {
        const juce::SpinLock::ScopedLockType swapping (lock);
        std::swap (port, newPort);
        open = isNowOpen;
    }

    return newPort;
}

bool SharedMidiPort::send (const juce::MidiMessage& message)
{
    const juce::SpinLock::ScopedLockType sending (lock);

    if (port == nullptr)
        return false;

    port->sendMessageNow (message);
    return true;
}
