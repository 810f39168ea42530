#pragma once

#include "core/ltc/LtcReader.h"

#include <vector>

namespace mirelka
{

/** Frames one period apart from sample 0 on, with the given labels at a rate. */
inline std::vector<LtcFrameRead> framesOf (const std::vector<int>& labels, FrameRateIndex rate, double periodSamples, bool backward = false)
{
    std::vector<LtcFrameRead> frames;

    for (std::size_t i = 0; i < labels.size(); ++i)
    {
        LtcFrameRead frame;
        frame.time = labelToTimecode (labels[i], rate);
        frame.dropFrame = frameRates[(std::size_t) rate].dropFrame;
        frame.backward = backward;
        frame.startSample = (double) i * periodSamples;
        frame.lengthSamples = periodSamples;
        frames.push_back (frame);
    }

    return frames;
}

inline std::vector<int> labelsFrom (int first, int count, bool dropFrame = false)
{
    std::vector<int> labels { first };

    while ((int) labels.size() < count)
        labels.push_back (advanceLabel (labels.back(), dropFrame));

    return labels;
}

} // namespace mirelka
