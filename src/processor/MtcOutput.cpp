/*
 * Gates full and quarter frames on the MTC switch, read afresh at each call.
 */
#include "MtcOutput.h"

void MtcOutput::fullFrame (const mirelka::Timecode& time, mirelka::FrameRateIndex rateIndex)
{
    if (! isOn())
        return;

    sender.sendFullFrame (time, rateIndex);

    // 0 unpacks to nothing: no user bits follow.
    if (const auto bits = mirelka::UserBits::unpacked (userBits.load()))
        sender.sendUserBits (*bits);
}

void MtcOutput::quarterFrame (int piece, int nibble)
{
    if (isOn())
        sender.sendQuarterFrame (piece, nibble);
}
