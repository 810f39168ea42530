/*
 * Inspects a VST3 bundle in two independent ways. The first loads the module and talks to its
 * factory directly: describe() finds the binary, enters the module, lists its classes, reads the
 * buses of one component and tries layouts on fresh ones, and format() turns the result into text.
 * The second goes through JUCE's own hosting: createInstance() makes a plug-in instance, whose
 * component state can be read, cut to its own length and written back. On the direct path the
 * order matters: entry before factory, initialize before use, terminate before release, and the
 * module's exit after the interface pointers are gone.
 */
#include "BundleProbe.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <array>
#include <cstring>

namespace BundleProbe
{
namespace
{
using namespace Steinberg;

// Array parameters decay to pointers, so == would compare addresses; the bytes of the two ids have
// to be compared.
bool sameIid (const TUID a, const TUID b) { return std::memcmp (a, b, sizeof (TUID)) == 0; }

/** The host context a component is initialised with: a name and nothing else. */
class MinimalHostApplication final : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const juce::String ownName ("mirelka-vst3-host");
        // JUCE takes the room in bytes, not characters. The size is taken from the type, because
        // the parameter itself is only a pointer here.
        ownName.copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (name), sizeof (Vst::String128));
        return kResultOk;
    }

    // A plug-in may ask its host to make objects such as messages. The refusal also clears the
    // result, so the caller is left with no stray pointer.
    tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
    {
        *object = nullptr;
        return kNotImplemented;
    }

    tresult PLUGIN_API queryInterface (const TUID requested, void** object) override
    {
        // Only the two interfaces the class really implements are answered; a further one needs
        // its id added here as well as its methods.
        if (sameIid (requested, FUnknown_iid) || sameIid (requested, Vst::IHostApplication_iid))
        {
            *object = this;
            return kResultOk;
        }

        *object = nullptr;
        return kNoInterface;
    }

    // Lives on the stack for the whole inspection; counting references would add nothing.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

/** Releases a VST3 interface pointer when it goes out of scope. */
template <typename Interface>
struct Releaser
{
    // Hands the reference back to the object instead of deleting it: the module allocated it and
    // decides when it dies. unique_ptr skips the call when it holds null.
    void operator() (Interface* object) const { object->release(); }
};

template <typename Interface>
using InterfacePtr = std::unique_ptr<Interface, Releaser<Interface>>;

// The reference that a successful query adds for its caller passes to the returned pointer, so no
// addRef is needed. An interface the object lacks gives an empty pointer, which callers must
// check.
template <typename Interface>
InterfacePtr<Interface> queryInterface (FUnknown& object, const TUID iid)
{
    void* result = nullptr;

    if (object.queryInterface (iid, &result) != kResultOk)
        return {};

    return InterfacePtr<Interface> (static_cast<Interface*> (result));
}

// The text must end in a null character, since no length is passed. The cast only changes the name
// of the 16-bit character type.
juce::String fromUtf16 (const Vst::TChar* text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

/** A class id as the VST3 SDK writes it out (FUID::toString), the same on every platform:
    where the SDK lays ids out as COM GUIDs (Windows), the first three of its four fields
    are stored least significant byte first.
*/
juce::String classIdToHex (const TUID classId)
{
#if COM_COMPATIBLE
    // Position i of the output takes the stored byte byteOrder[i]. Stored bytes 78 56 34 12 at the
    // front are thus written 12345678, while the last eight keep their order.
    constexpr std::array<int, 16> byteOrder { 3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15 };
#else
    constexpr std::array<int, 16> byteOrder { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
#endif

    std::array<char, 16> ordered {};

    for (std::size_t i = 0; i < ordered.size(); ++i)
        ordered[i] = classId[byteOrder[i]];

    // A group size of 0 keeps JUCE from putting spaces between the bytes, which gives 32 digits in
    // a row.
    return juce::String::toHexString (ordered.data(), (int) ordered.size(), 0).toUpperCase();
}

/** The module loaded with its entry called, and its exit called on destruction. */
class LoadedModule
{
public:
    // Must succeed before factory() is called, as it fills in the function pointers. On failure
    // error says why, and the destructor calls exit only if the entry had succeeded.
    bool load (const juce::File& binary, juce::String& error)
    {
        if (! library.open (binary.getFullPathName()))
        {
            error = "cannot load " + binary.getFullPathName();
            return false;
        }

        // A VST3 module's entry and exit are named and called as its platform has them.
#if JUCE_WINDOWS
        using EntryFunction = bool (*)();
        const juce::String entryName ("InitDll"), exitName ("ExitDll");
#else
        using EntryFunction = bool (*) (void*);
        const juce::String entryName ("ModuleEntry"), exitName ("ModuleExit");
#endif
        auto* entry = reinterpret_cast<EntryFunction> (library.getFunction (entryName));
        exit = reinterpret_cast<ExitFunction> (library.getFunction (exitName));
        getFactory = reinterpret_cast<FactoryFunction> (library.getFunction ("GetPluginFactory"));

        // All three exports are checked before the entry runs, so a module that could not be
        // exited again is never entered.
        if (entry == nullptr || exit == nullptr || getFactory == nullptr)
        {
            error = "the module does not export " + entryName + ", " + exitName + " and GetPluginFactory";
            return false;
        }

#if JUCE_WINDOWS
        entered = entry();
#else
        entered = entry (library.getNativeHandle());
#endif

        if (! entered)
            error = entryName + " failed";

        return entered;
    }

    // Takes over the reference GetPluginFactory returns. The pointer is empty if the module gave
    // none, and must be gone before the module is.
    InterfacePtr<IPluginFactory> factory() const { return InterfacePtr<IPluginFactory> (getFactory()); }

    // The body runs before the members are destroyed, so exit is called while the library that
    // holds its code is still open.
    ~LoadedModule()
    {
        if (entered)
            exit();
    }

private:
    using ExitFunction = bool (*)();
    using FactoryFunction = IPluginFactory* (*) ();

    juce::DynamicLibrary library;
    ExitFunction exit = nullptr;
    FactoryFunction getFactory = nullptr;
    bool entered = false;
};

// A bus whose info cannot be read is left out, so the list may be shorter than the component's own
// count.
std::vector<BundleDescription::BusInfo> readBuses (Vst::IComponent& component, Vst::MediaType type, Vst::BusDirection direction)
{
    std::vector<BundleDescription::BusInfo> buses;

    for (int32 i = 0; i < component.getBusCount (type, direction); ++i)
    {
        Vst::BusInfo info {};

        if (component.getBusInfo (type, direction, i, info) == kResultOk)
            buses.push_back ({ fromUtf16 (info.name), info.channelCount, (int) info.busType, info.flags });
    }

    return buses;
}

// Anything but 1 counts as stereo, 0 included; for 0 inputs the caller passes a bus count of 0, so
// the value goes unused.
Vst::SpeakerArrangement arrangementFor (int channels)
{
    return channels == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
}

// Returns a component already initialised, or an empty pointer. The caller must call terminate()
// before letting it go, and host must outlive it; a component that fails to initialise is only
// released.
InterfacePtr<Vst::IComponent> createComponent (IPluginFactory& factory, const TUID classId, Vst::IHostApplication& host)
{
    void* object = nullptr;

    if (factory.createInstance (classId, Vst::IComponent_iid, &object) != kResultOk || object == nullptr)
        return {};

    InterfacePtr<Vst::IComponent> component (static_cast<Vst::IComponent*> (object));

    if (component->initialize (&host) != kResultOk)
        return {};

    return component;
}

/** Asks a component of its own whether it takes the layout, as a host does before it
        settles on one; each question gets a fresh component so that none sees another's answer.

        The answer is read back from the buses, not taken from the return code alone: a
        component may answer kResultTrue and keep its arrangement, and what counts for the
        host is the arrangement it then has.
    */
bool acceptsLayout (IPluginFactory& factory, const TUID classId, Vst::IHostApplication& host, int inputChannels, int outputChannels)
{
    auto component = createComponent (factory, classId, host);

    if (component == nullptr)
        return false;

    auto processor = queryInterface<Vst::IAudioProcessor> (*component, Vst::IAudioProcessor_iid);
    auto accepted = false;

    if (processor != nullptr)
    {
        const auto numInputBuses = inputChannels > 0 ? 1 : 0;
        auto inputs = arrangementFor (inputChannels);
        auto outputs = arrangementFor (outputChannels);

        // For 0 in, 2 out this passes no input bus and one stereo output.
        if (processor->setBusArrangements (&inputs, numInputBuses, &outputs, 1) == kResultTrue)
        {
            const auto hasArrangement = [&processor] (Vst::BusDirection direction, Vst::SpeakerArrangement expected)
            {
                Vst::SpeakerArrangement actual = 0;
                return processor->getBusArrangement (direction, 0, actual) == kResultTrue && actual == expected;
            };

            // The counts come first: with 0 inputs asked, a component that kept an input bus is
            // refused even if its output is stereo as wanted.
            accepted = component->getBusCount (Vst::kAudio, Vst::kInput) == numInputBuses
                       && component->getBusCount (Vst::kAudio, Vst::kOutput) == 1
                       && (numInputBuses == 0 || hasArrangement (Vst::kInput, inputs))
                       && hasArrangement (Vst::kOutput, outputs);
        }
    }

    component->terminate();
    return accepted;
}
} // namespace

// For Name.vst3 the path is Contents/x86_64-win/Name.vst3 on Windows, where the module keeps the
// bundle's full name, and Contents/x86_64-linux/Name.so elsewhere.
juce::File findModuleBinary (const juce::File& bundle)
{
#if JUCE_WINDOWS
    return bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
#else
    return bundle.getChildFile ("Contents").getChildFile ("x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
#endif
}

std::optional<BundleDescription> describe (const juce::File& bundle, juce::String& error)
{
    // Declared first so that it is destroyed last: releasing the factory and the components below
    // runs code inside the module.
    LoadedModule module;

    if (! module.load (findModuleBinary (bundle), error))
        return std::nullopt;

    auto factory = module.factory();

    if (factory == nullptr)
    {
        error = "GetPluginFactory returned no factory";
        return std::nullopt;
    }

    BundleDescription description;

    // Zeroed beforehand, so a factory that fills in nothing is described with empty strings and
    // flags of 0.
    PFactoryInfo factoryInfo {};
    factory->getFactoryInfo (&factoryInfo);
    description.factory = { factoryInfo.vendor, factoryInfo.url, factoryInfo.email, factoryInfo.flags };

    auto factory2 = queryInterface<IPluginFactory2> (*factory, IPluginFactory2_iid);
    std::optional<PClassInfo2> componentClass;

    // Class details such as sub-categories and version need IPluginFactory2. Without it the loop
    // does not run, and the missing audio class is reported below.
    for (int32 i = 0; factory2 != nullptr && i < factory2->countClasses(); ++i)
    {
        PClassInfo2 info {};

        if (factory2->getClassInfo2 (i, &info) != kResultOk)
            continue;

        description.classes.push_back ({ classIdToHex (info.cid), info.category, info.name, info.subCategories, info.vendor, info.version, info.sdkVersion, info.cardinality, info.classFlags });

        // With several audio effect classes the last one listed is the one inspected.
        if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
            componentClass = info;
    }

    if (! componentClass.has_value())
    {
        error = "the factory offers no audio module class";
        return std::nullopt;
    }

    // Outlives the components initialised with it, which may keep the pointer they were given.
    MinimalHostApplication host;

    {
        auto component = createComponent (*factory, componentClass->cid, host);

        if (component == nullptr)
        {
            error = "the processor component could not be created";
            return std::nullopt;
        }

        description.audioInputs = readBuses (*component, Vst::kAudio, Vst::kInput);
        description.audioOutputs = readBuses (*component, Vst::kAudio, Vst::kOutput);
        description.eventInputs = readBuses (*component, Vst::kEvent, Vst::kInput);
        description.eventOutputs = readBuses (*component, Vst::kEvent, Vst::kOutput);
        component->terminate();
    }

    for (auto [inputs, outputs] : { std::pair { 0, 1 }, std::pair { 0, 2 }, std::pair { 2, 2 } })
        description.layouts.push_back ({ inputs, outputs, acceptsLayout (*factory, componentClass->cid, host, inputs, outputs) });

    return description;
}

juce::String format (const BundleDescription& description)
{
    juce::StringArray lines;
    const auto& factory = description.factory;
    lines.add ("factory: vendor \"" + factory.vendor + "\", url \"" + factory.url + "\", email \"" + factory.email + "\", flags " + juce::String (factory.flags));

    for (const auto& c : description.classes)
    {
        lines.add ("class \"" + c.category + "\"");
        lines.add ("  name \"" + c.name + "\", vendor \"" + c.vendor + "\", version \"" + c.version + "\", sdk \"" + c.sdkVersion + "\"");
        // Cardinality is printed in hexadecimal, where the SDK's "many instances" value reads
        // 7fffffff.
        lines.add ("  sub-categories \"" + c.subCategories + "\", flags " + juce::String (c.classFlags) + ", cardinality " + juce::String::toHexString (c.cardinality));
        lines.add ("  id " + c.classId);
    }

    const auto addBuses = [&lines] (const char* kind, const std::vector<BundleDescription::BusInfo>& buses)
    {
        lines.add (juce::String (kind) + ": " + juce::String ((int) buses.size()));

        // In the SDK bus type 0 is a main bus, and bit 0 of the flags marks one that is active by
        // default.
        for (const auto& bus : buses)
            lines.add ("  \"" + bus.name + "\", " + juce::String (bus.channelCount) + " channels, " + (bus.busType == 0 ? "main" : "aux") + ((bus.flags & 1) != 0 ? ", active by default" : ""));
    };

    addBuses ("audio inputs", description.audioInputs);
    addBuses ("audio outputs", description.audioOutputs);
    addBuses ("event inputs", description.eventInputs);
    addBuses ("event outputs", description.eventOutputs);

    for (const auto& layout : description.layouts)
        lines.add ("layout " + juce::String (layout.inputChannels) + " in, " + juce::String (layout.outputChannels) + " out: " + (layout.accepted ? "accepted" : "refused"));

    return lines.joinIntoString ("\n");
}

// JUCE's host wraps a VST3 state in binary XML, with the component's part as text under
// IComponent. If either is missing the result is an empty block.
juce::MemoryBlock readComponentState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState, componentState;
    instance.getStateInformation (hostState);

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (const auto* component = xml->getChildByName ("IComponent"))
            componentState.fromBase64Encoding (component->getAllSubText());

    return componentState;
}

// Cuts off whatever follows the block that JUCE's copyXmlToBinary wrote: 4 bytes of marker, 4 of
// text length, the text and a closing null, hence 9 plus the length. Length bytes 10 02 00 00
// (hex) mean 16 + 2 * 256 = 528, so 537 bytes are kept. A length beyond the data is held to the
// data's size, and fewer than 8 bytes come back unchanged.
juce::MemoryBlock ownStateBlock (const juce::MemoryBlock& componentState)
{
    if (componentState.getSize() < 8)
        return componentState;

    const auto* bytes = static_cast<const juce::uint8*> (componentState.getData());
    const auto textLength = (size_t) bytes[4] | (size_t) bytes[5] << 8 | (size_t) bytes[6] << 16 | (size_t) bytes[7] << 24;
    return { bytes, std::min (componentState.getSize(), 9 + textLength) };
}

// Builds the same wrapping that readComponentState() undoes, with no controller part. Both sides
// must use MemoryBlock's own base64 pair, whose text starts with the size and differs from
// standard base64.
void writeComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (hostState, block);
    instance.setStateInformation (block.getData(), (int) block.getSize());
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error)
{
    // JUCE's VST3 hosting loads a bundle folder on Linux and macOS, but on Windows the
    // module inside it.
#if JUCE_WINDOWS
    const auto pluginFile = findModuleBinary (bundle);
#else
    const auto& pluginFile = bundle;
#endif

    juce::VST3PluginFormat vst3;
    juce::OwnedArray<juce::PluginDescription> types;
    // Scanning is needed first because JUCE creates an instance from a description, not from a
    // path. If the file offers several plug-ins, the first is created.
    vst3.findAllTypesForFile (types, pluginFile.getFullPathName());

    if (types.isEmpty())
    {
        error = "no plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }

    return vst3.createInstanceFromDescription (*types.getFirst(), sampleRate, blockSize, error);
}
} // namespace BundleProbe
