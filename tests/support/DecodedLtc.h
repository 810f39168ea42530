#pragma once

#include "LtcDecoder.h"
#include "TimecodeText.h"

#include <cmath>
#include <string>
#include <vector>

/** The frames that do not begin a frame's length after the one before, within a sample: where
    frames are missing, such as those the decoder refuses for an odd count of zeros.
*/
inline std::vector<std::string> framesAfterAGap (const std::vector<mirelka::DecodedLtcFrame>& frames, double samplesPerFrame)
{
    std::vector<std::string> after;

    for (std::size_t i = 1; i < frames.size(); ++i)
        if (std::abs ((double) (frames[i].startSample - frames[i - 1].startSample) - samplesPerFrame) > 1.0)
            after.push_back (timecodeText (frames[i]));

    return after;
}
