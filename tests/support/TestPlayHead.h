#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cmath>
#include <limits>

/** The host's transport as the processor sees it: whether it plays and where, and the
    project's frame rate and start time, all set by the test, also from another thread
    while a block runs.
*/
class TestPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing.load());
        info.setTimeInSamples (timeInSamples.load());

        if (const auto base = frameRateBase.load(); base != 0)
            info.setFrameRate (FrameRate().withBaseRate (base).withDrop (frameRateDrop).withPullDown (frameRatePullDown));

        if (const auto start = projectStartSeconds.load(); ! std::isnan (start))
            info.setEditOriginTime (start);

        return info;
    }

    std::atomic<bool> playing { false };
    std::atomic<juce::int64> timeInSamples { 0 };

    /** The project's frame rate: none while the base rate is 0. */
    std::atomic<int> frameRateBase { 0 };
    std::atomic<bool> frameRateDrop { false }, frameRatePullDown { false };

    /** The project's start time in seconds: none while NaN. */
    std::atomic<double> projectStartSeconds { std::numeric_limits<double>::quiet_NaN() };
};
