#pragma once

#include "Timecode.h"
#include "UserBits.h"

#include <cstddef>
#include <cstdint>

namespace mirelka
{

/** A MIDI message as a receiver of MTC reads it. */
struct MtcMessageRead
{
    enum class Kind : std::uint8_t
    {
        quarterFrame, ///< F1 and a data byte: piece and nibble
        fullFrame, ///< F0 7F, any device, 01 01 hr mn sc fr F7: time and rate
        userBits, ///< F0 7F, any device, 01 02, eight nibbles and the flags' code, F7
        malformed, ///< one of those cut short, with a data byte above 7F, or a time its rate has not
        other ///< any other message: no MTC
    };

    Kind kind = Kind::other;
    int piece = 0, nibble = 0;
    Timecode time;
    FrameRateIndex rate = 1;
    UserBits userBits;
};

/** Reads one MIDI message (whole, as a MIDI input hands it) as MTC. */
MtcMessageRead readMtcMessage (const std::uint8_t* bytes, std::size_t size) noexcept;

} // namespace mirelka
