#pragma once

#include "Timecode.h"

namespace mirelka
{

/** A moment at which a source of timecode messages tells where it stands: the frame it
    enters (the one an Art-Net packet carries, an MTC sequence's first piece was sent in) at
    its stated rate, and the input's sample at which that arrived.
*/
struct TimecodePoint
{
    Timecode time;
    FrameRateIndex rate = 1;
    bool backward = false; ///< played backward: the point marks the frame's end, where it is entered
    double sample = 0;
};

} // namespace mirelka
