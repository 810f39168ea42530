#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TimeCodeGeneratorAudioProcessor;

/** The plug-in window. */
class TimeCodeGeneratorAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    explicit TimeCodeGeneratorAudioProcessorEditor (TimeCodeGeneratorAudioProcessor& processorToEdit);

    /** Brings the list of MIDI destinations up to date. [message thread] */
    void refreshMidiOutputList();

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeCodeGeneratorAudioProcessorEditor)
};
