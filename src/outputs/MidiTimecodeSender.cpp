#include "MidiTimecodeSender.h"

#include "../core/timecode/TimecodeMessages.h"

// Quarter frames on a port that got no full frame yet would have a receiver lock to pieces
// of a sequence it never saw begin: they wait for the full frame the clock sends next.
void MidiTimecodeSender::sendQuarterFrame (int piece, int nibble)
{
    port.sendInStream (mirelka::TimecodeMessages::mtcQuarterFrame (piece, nibble));
}

void MidiTimecodeSender::sendFullFrame (const mirelka::Timecode& time, mirelka::FrameRateIndex rateIndex)
{
    port.sendStartingStream (mirelka::TimecodeMessages::mtcFullFrame (time, rateIndex));
}

void MidiTimecodeSender::sendUserBits (const mirelka::UserBits& bits)
{
    // After the full frame on this very port, or not at all.
    port.sendInStream (mirelka::TimecodeMessages::mtcUserBits (bits));
}

void MidiTimecodeSender::sendLocate (const mirelka::Timecode& time, mirelka::FrameRateIndex rateIndex)
{
    port.send (mirelka::TimecodeMessages::mmcLocate (time, rateIndex));
}
