#include "PluginEditor.h"

#include "../processor/PluginProcessor.h"

TimeCodeGeneratorAudioProcessorEditor::TimeCodeGeneratorAudioProcessorEditor (TimeCodeGeneratorAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
{
    setSize (350, 420);
}

void TimeCodeGeneratorAudioProcessorEditor::refreshMidiOutputList()
{
}

void TimeCodeGeneratorAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}
