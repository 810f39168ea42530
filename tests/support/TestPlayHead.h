#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** The host's transport as the processor sees it: whether it plays and where, both set by
    the test, also from another thread while a block runs.
*/
class TestPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing.load());
        info.setTimeInSamples (timeInSamples.load());
        return info;
    }

    std::atomic<bool> playing { false };
    std::atomic<juce::int64> timeInSamples { 0 };
};
