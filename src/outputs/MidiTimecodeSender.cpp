#include "MidiTimecodeSender.h"

#include "../core/TimecodeMessages.h"

void MidiTimecodeSender::sendQuarterFrame (int piece, int nibble)
{
    send (mirelka::TimecodeMessages::mtcQuarterFrame (piece, nibble));
}

void MidiTimecodeSender::sendFullFrame (const mirelka::Timecode& time, mirelka::FrameRateIndex rateIndex)
{
    send (mirelka::TimecodeMessages::mtcFullFrame (time, rateIndex));
}

void MidiTimecodeSender::sendLocate (const mirelka::Timecode& time, mirelka::FrameRateIndex rateIndex)
{
    send (mirelka::TimecodeMessages::mmcLocate (time, rateIndex));
}
