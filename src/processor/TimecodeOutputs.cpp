#include "TimecodeOutputs.h"

#include "../outputs/SystemSocket.h"

#include <algorithm>

TimecodeOutputs::TimecodeOutputs (std::shared_ptr<MidiDestinations> midiDestinations, const OutputSettings& settingsToRead)
    : settings (settingsToRead)
    , destinations (std::move (midiDestinations))
    , mtc (midiOutput, settings.midienabled, userBitsInUse)
    , artNet (settings.artnetenabled, settings.streamId)
    , driven { &mtc, &artNet }
    , timecodeClock (std::make_unique<mirelka::TimecodeGeneratorHiRes>())
{
    // Every output hears every message; what it sends, and whether, is its own business.
    const auto timecode = [] (juce::uint8 frames, juce::uint8 seconds, juce::uint8 minutes, juce::uint8 hours)
    { return mirelka::Timecode { hours, minutes, seconds, frames }; };

    timecodeClock->onFrame = [this, timecode] (juce::uint8 frames, juce::uint8 seconds, juce::uint8 minutes, juce::uint8 hours, juce::uint8 rateIndex)
    {
        for (auto* output : driven)
            output->frame (timecode (frames, seconds, minutes, hours), rateIndex);
    };
    timecodeClock->onFullFrame = [this, timecode] (juce::uint8 frames, juce::uint8 seconds, juce::uint8 minutes, juce::uint8 hours, juce::uint8 rateIndex)
    {
        for (auto* output : driven)
            output->fullFrame (timecode (frames, seconds, minutes, hours), rateIndex);
    };
    timecodeClock->onQuarterFrame = [this] (int piece, int nibble)
    {
        for (auto* output : driven)
            output->quarterFrame (piece, nibble);
    };
    timecodeClock->onLocate = [this, timecode] (juce::uint8 frames, juce::uint8 seconds, juce::uint8 minutes, juce::uint8 hours, juce::uint8 rateIndex)
    {
        for (auto* output : driven)
            output->locate (timecode (frames, seconds, minutes, hours), rateIndex);
    };

    startTimerHz (1);
}

TimecodeOutputs::OutputsOn TimecodeOutputs::outputsOn() const noexcept
{
    OutputsOn on;

    for (const auto* output : driven)
    {
        if (output->isOn())
        {
            on.any = true;
            on.mtc = on.mtc || output->carriesMtc();
        }
    }

    return on;
}

TimecodeOutputs::~TimecodeOutputs()
{
    stopTimer();
    cancelPendingUpdate();
    timecodeClock->stopTicking();
}

void TimecodeOutputs::followMidiDestinationNow()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        updateMidiOutput();
    else
        triggerAsyncUpdate();
}

void TimecodeOutputs::updateMidiOutput()
{
    // The system is asked every time, also while a port is open: a destination that left
    // (a cable pulled) takes the port's subscription with it, and when it comes back,
    // often under another identifier, only a port opened anew reaches it.
    const auto devices = destinations->getAvailableDevices();
    const auto chosen = settings.midistring.get();

    if (midiOutput.isOpen())
    {
        const auto stillListed = std::any_of (devices.begin(), devices.end(), [this] (const auto& device)
                                              { return device.identifier == midiOutput.getIdentifier(); });

        if (stillListed && midiOutput.getName() == chosen)
            return;

        // Close the old port before opening the new one: some drivers allow one client per port.
        midiOutput.exchange (nullptr).reset();
    }

    // Of several destinations with the chosen name, the last one that opens is used.
    midiOpenFailed = false;

    for (int i = devices.size(); --i >= 0;)
    {
        if (devices.getReference (i).name != chosen)
            continue;

        if (auto port = destinations->openDevice (devices.getReference (i).identifier))
        {
            midiOutput.exchange (std::move (port)).reset();

            // A receiver that lost the stream relocks from a full frame.
            timecodeClock->restartMtc();
            return;
        }

        midiOpenFailed = true;
    }
}

juce::String TimecodeOutputs::getArtNetSendError() const
{
    const auto error = artNet.getLastSendError();
    return error != 0 ? SystemSocket::describeError (error) : juce::String();
}
