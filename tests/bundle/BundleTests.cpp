#include "BundleInspector.h"

#include <gtest/gtest.h>

namespace
{
// The module binary lies in Contents/<architecture>/ inside the bundle.
const auto bundle = juce::File (MIRELKA_BUNDLE_MODULE).getParentDirectory().getParentDirectory().getParentDirectory();

/** The bundle is loaded once: hosts keep a module loaded while they use it. */
const BundleDescription& description()
{
    static const auto described = []
    {
        juce::String error;
        auto result = BundleInspector::describe (bundle, error);

        if (! result.has_value())
            ADD_FAILURE() << error;

        return result.value_or (BundleDescription {});
    }();

    return described;
}

std::unique_ptr<juce::AudioPluginInstance> createInstance()
{
    juce::String error;
    auto instance = BundleInspector::createInstance (bundle, 48000.0, 512, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

const BundleDescription::ClassInfo* findClass (const char* category)
{
    for (const auto& c : description().classes)
        if (c.category == category)
            return &c;

    return nullptr;
}
} // namespace

TEST (Bundle, ExportsTheHostEntryPoints)
{
    juce::DynamicLibrary module (BundleInspector::findModuleBinary (bundle).getFullPathName());

    for (const auto* name : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        EXPECT_NE (module.getFunction (name), nullptr) << name;
}

TEST (Bundle, FactoryNamesTheVendor)
{
    const auto& factory = description().factory;
    EXPECT_EQ (factory.vendor, "Mirelka");
    EXPECT_FALSE (factory.url.isEmpty());
    EXPECT_FALSE (factory.email.isEmpty());
    EXPECT_EQ (factory.flags, 16); // class information in Unicode
}

TEST (Bundle, TwoClassesWithTheIdentityHostsList)
{
    ASSERT_EQ (description().classes.size(), 2u);

    // Bytes 8..15 of both ids are the ASCII codes "Rlka" and "Avhb".
    const std::pair<const char*, const char*> classes[] = {
        { "Audio Module Class", "ABCDEF019182FAEB526C6B6141766862" },
        { "Component Controller Class", "ABCDEF011234ABCD526C6B6141766862" },
    };

    for (const auto& [category, classId] : classes)
    {
        const auto* c = findClass (category);
        ASSERT_NE (c, nullptr) << category;
        EXPECT_EQ (c->classId, classId) << category;
        EXPECT_EQ (c->name, "MirelkaTimecode");
        EXPECT_EQ (c->vendor, "Mirelka");
        EXPECT_EQ (c->version, "3.5.0");
        EXPECT_EQ (c->subCategories, "Instrument|Synth");
        EXPECT_EQ (c->sdkVersion, "VST 3.7.2");
        EXPECT_EQ (c->classFlags, 2u); // simple mode supported, not distributable
        EXPECT_EQ (c->cardinality, 0x7FFFFFFF);
    }
}

TEST (Bundle, FreshComponentHasOneMonoOutputAndOneMidiInput)
{
    const auto& d = description();
    EXPECT_TRUE (d.audioInputs.empty());
    ASSERT_EQ (d.audioOutputs.size(), 1u);
    EXPECT_EQ (d.audioOutputs[0].channelCount, 1);
    EXPECT_EQ (d.audioOutputs[0].busType, 0);

    ASSERT_EQ (d.eventInputs.size(), 1u);
    EXPECT_EQ (d.eventInputs[0].name, "MIDI Input");
    EXPECT_EQ (d.eventInputs[0].channelCount, 16);
    EXPECT_EQ (d.eventInputs[0].busType, 0);
    EXPECT_EQ (d.eventInputs[0].flags & 1u, 1u); // active by default
    EXPECT_TRUE (d.eventOutputs.empty());
}

TEST (Bundle, AcceptsMonoAndStereoOutputOnly)
{
    const auto& layouts = description().layouts;
    ASSERT_EQ (layouts.size(), 3u);

    for (const auto& layout : layouts)
    {
        const auto expected = layout.inputChannels == 0;
        EXPECT_EQ (layout.accepted, expected) << layout.inputChannels << " in, " << layout.outputChannels << " out";
    }
}

TEST (Bundle, InstanceAnswersLikeTheProcessor)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    const auto pluginDescription = instance->getPluginDescription();
    EXPECT_EQ (instance->getName(), "MirelkaTimecode");
    EXPECT_EQ (pluginDescription.manufacturerName, "Mirelka");
    EXPECT_EQ (pluginDescription.version, "3.5.0");
    EXPECT_TRUE (pluginDescription.isInstrument);
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (instance->getTotalNumInputChannels(), 0);
    EXPECT_TRUE (instance->hasEditor());
}

// The settings of a new instance, as the host sees them: in the state it saves.
TEST (Bundle, NewInstanceSavesTheDefaultSettings)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    const auto state = BundleInspector::readComponentState (*instance);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);

    const std::pair<const char*, const char*> expected[] = {
        { "ltcenabled", "0" },
        { "midienabled", "0" },
        { "mmcenabled", "0" },
        { "artnetenabled", "0" },
        { "midistring", "No MIDI" },
        { "offsetenabled", "0" },
        { "offsetval", "0" },
        { "offsetmsf", "0" },
        { "fps", "0" },
        { "ip", "127.0.0.1" },
        { "streamId", "0" },
        { "fps2997", "0" },
        { "clockMode", "0" },
        { "midiControlStartVal", "1" },
    };

    EXPECT_EQ (xml->getNumAttributes(), (int) std::size (expected));

    for (const auto& [key, value] : expected)
        EXPECT_EQ (xml->getStringAttribute (key), value) << key;
}
