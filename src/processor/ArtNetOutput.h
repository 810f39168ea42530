#pragma once

#include "../outputs/ArtNetSender.h"
#include "Setting.h"
#include "TimecodeOutput.h"

/** ArtTimeCode to the address set, one packet a frame with the stream id set, while Art-Net
    is on.
*/
class ArtNetOutput final : public TimecodeOutput
{
public:
    ArtNetOutput (const AtomicSetting<bool>& artNetSwitch, const AtomicSetting<juce::uint8>& streamIdToSend)
        : artnetenabled (artNetSwitch)
        , streamId (streamIdToSend)
    {
    }

    bool isOn() const noexcept override { return artnetenabled.get(); }

    void frame (const mirelka::Timecode& time, mirelka::FrameRateIndex rateIndex) override
    {
        if (isOn())
            sender.send (streamId.get(), time, rateIndex);
    }

    /** Sends to this address from the next packet on. [message thread] */
    void setDestination (const juce::String& address) { sender.setDestination (address); }

    /** See ArtNetSender::getLastSendError. [any thread] */
    int getLastSendError() const noexcept { return sender.getLastSendError(); }

private:
    const AtomicSetting<bool>& artnetenabled;
    const AtomicSetting<juce::uint8>& streamId;
    ArtNetSender sender;
};
