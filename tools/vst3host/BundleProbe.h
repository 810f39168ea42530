#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

/** What a VST3 host sees of a bundle: its factory, its classes, and the buses and layouts
    of a freshly created processor component, read through the VST3 interfaces themselves.
*/
struct BundleDescription
{
    struct FactoryInfo
    {
        juce::String vendor, url, email;
        int flags = 0;
    };

    struct ClassInfo
    {
        juce::String classId; ///< 32 hex digits, as the VST3 SDK writes a class id on every platform
        juce::String category, name, subCategories, vendor, version, sdkVersion;
        int cardinality = 0;
        juce::uint32 classFlags = 0;
    };

    struct BusInfo
    {
        juce::String name;
        int channelCount = 0;
        int busType = 0; ///< 0 main, 1 auxiliary
        juce::uint32 flags = 0; ///< 1 = active by default
    };

    struct LayoutCheck
    {
        int inputChannels = 0; ///< 0 means no input bus at all
        int outputChannels = 0;
        bool accepted = false;
    };

    FactoryInfo factory;
    std::vector<ClassInfo> classes;
    std::vector<BusInfo> audioInputs, audioOutputs, eventInputs, eventOutputs;
    std::vector<LayoutCheck> layouts;
};

/** Loads a VST3 bundle the way a host does and reports what the host is told. */
namespace BundleProbe
{
/** The shared library inside a bundle, for this machine's architecture. */
juce::File findModuleBinary (const juce::File& bundle);

/** Reads the factory and the classes, then creates one processor component to read its
    buses and to ask it for the layouts (0 in, 1 out), (0 in, 2 out) and (2 in, 2 out).
    Empty with a reason in error when the bundle cannot be loaded.
*/
std::optional<BundleDescription> describe (const juce::File& bundle, juce::String& error);

/** The description as readable lines. */
juce::String format (const BundleDescription& description);

/** The plug-in's own state block inside what JUCE's VST3 hosting saves for an instance:
    the processor component's state, which the wrapper ends with data of its own.
*/
juce::MemoryBlock readComponentState (juce::AudioPluginInstance& instance);

/** The plug-in's own block at the start of a component state (magic, length, text and the
    0 after it), without the data JUCE's wrapper appends.
*/
juce::MemoryBlock ownStateBlock (const juce::MemoryBlock& componentState);

/** Restores a state block of the plug-in's own into its processor component, as a host
    reopening a project does.
*/
void writeComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state);

/** Creates an instance through juce::VST3PluginFormat, as a host's plug-in list would. */
std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error);
} // namespace BundleProbe
