#include "../editor/PluginEditor.h"
#include "../processor/PluginProcessor.h"

/** Called by the plug-in wrapper once per instance; the wrapper owns the result. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TimeCodeGeneratorAudioProcessor();
}

// The processor knows its window only here, where the plug-in is put together: the window
// learns everything from the processor, never the other way round.
juce::AudioProcessorEditor* TimeCodeGeneratorAudioProcessor::createEditor()
{
    return new TimeCodeGeneratorAudioProcessorEditor (*this);
}
