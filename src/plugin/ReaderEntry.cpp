#include "../reader/ReaderProcessor.h"

/** Called by the reader's plug-in wrapper once per instance; the wrapper owns the result. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TimecodeReaderAudioProcessor();
}
