#include "BundleInspector.h"

#include <iostream>

namespace
{
int printUsage()
{
    std::cerr << "usage: mirelka-vst3-host info BUNDLE\n"
                 "  info   print what a host sees of the bundle\n";
    return 2;
}

/** What a host learns from an instance it created through JUCE's VST3 hosting. */
juce::String describeInstance (juce::AudioPluginInstance& instance)
{
    const auto description = instance.getPluginDescription();
    const auto state = BundleInspector::readComponentState (instance);
    const auto stateXml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

    juce::StringArray lines;
    lines.add ("instance: \"" + instance.getName() + "\" by \"" + description.manufacturerName + "\", version \"" + description.version + "\", category \"" + description.category + "\"" + (description.isInstrument ? ", instrument" : ""));
    lines.add ("  output channels " + juce::String (instance.getTotalNumOutputChannels()) + ", input channels " + juce::String (instance.getTotalNumInputChannels()));
    lines.add (juce::String ("  accepts MIDI ") + (instance.acceptsMidi() ? "yes" : "no") + ", produces MIDI " + (instance.producesMidi() ? "yes" : "no") + ", tail " + juce::String (instance.getTailLengthSeconds()) + " s, editor " + (instance.hasEditor() ? "yes" : "no"));
    lines.add ("  state (" + juce::String ((int) state.getSize()) + " bytes): " + (stateXml != nullptr ? stateXml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : juce::String ("not XML")));
    return lines.joinIntoString ("\n");
}

int info (const juce::File& bundle)
{
    juce::String error;
    const auto description = BundleInspector::describe (bundle, error);

    if (! description.has_value())
    {
        std::cerr << error << "\n";
        return 1;
    }

    std::cout << BundleInspector::format (*description) << "\n";

    auto instance = BundleInspector::createInstance (bundle, 48000.0, 512, error);

    if (instance == nullptr)
    {
        std::cerr << error << "\n";
        return 1;
    }

    std::cout << describeInstance (*instance) << "\n";
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::StringArray args (argv + 1, argc - 1);

    if (args.size() == 2 && args[0] == "info")
        return info (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));

    return printUsage();
}
