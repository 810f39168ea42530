#pragma once

#include "../outputs/MidiTimecodeSender.h"
#include "Setting.h"
#include "TimecodeOutput.h"

#include <atomic>
#include <cstdint>

/** MTC and MMC through the MIDI port: quarter frames and full frames while MTC is on, each
    full frame followed by the user bits in use, and every Locate the engine decided.
*/
class MtcOutput final : public TimecodeOutput
{
public:
    /** The user bits are mirelka::UserBits::packed, 0 for none. */
    MtcOutput (MidiTimecodeSender& senderToUse, const AtomicSetting<bool>& mtcSwitch, const std::atomic<std::uint64_t>& userBitsInUse)
        : sender (senderToUse)
        , midienabled (mtcSwitch)
        , userBits (userBitsInUse)
    {
    }

    bool isOn() const noexcept override { return midienabled.get(); }
    bool carriesMtc() const noexcept override { return true; }

    void fullFrame (const mirelka::Timecode& time, mirelka::FrameRateIndex rateIndex) override;
    void quarterFrame (int piece, int nibble) override;
    void locate (const mirelka::Timecode& time, mirelka::FrameRateIndex rateIndex) override { sender.sendLocate (time, rateIndex); }

private:
    MidiTimecodeSender& sender;
    const AtomicSetting<bool>& midienabled;
    const std::atomic<std::uint64_t>& userBits;
};
