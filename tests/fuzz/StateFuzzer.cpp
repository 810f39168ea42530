// Arbitrary bytes as a restored state block of each plug-in, then a save and a few audio
// blocks: nothing a stored project holds may crash the generator or the reader or reach
// undefined behaviour downstream (offset arithmetic, MIDI note control, the clock, LTC, a
// test run from the start time; the reader's freewheel, backup and regenerated LTC, read
// from the same bytes as its input). Whatever was restored, saving, restoring that and
// saving again gives the same block, as a host saving a project twice must get.
#include "processor/PluginProcessor.h"
#include "reader/ReaderProcessor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace
{
/** No MIDI destination exists: MTC and MMC go nowhere. */
class NoMidiDestinations final : public MidiDestinations
{
public:
    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override { return {}; }
    std::unique_ptr<MidiOutputPort> openDevice (const juce::String&) override { return nullptr; }
};

class FuzzPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }

    PositionInfo info;
};

template <typename Value>
Value readOr (const std::uint8_t* data, std::size_t size, std::size_t offset, Value fallback)
{
    if (offset + sizeof (Value) > size)
        return fallback;

    Value value;
    std::memcpy (&value, data + offset, sizeof (Value));
    return value;
}

/** The plug-in and what it needs, made once and never destroyed: at exit, JUCE's own statics
    (made later, while the plug-in runs) would go before it. Each input ends with the
    transport stopped, so that nothing of it runs by then.
*/
struct Harness
{
    Harness()
    {
        processor.setPlayConfigDetails (0, 2, 48000.0, 256);
        processor.setPlayHead (&playHead);
        reader.setPlayConfigDetails (2, 2, 48000.0, 256);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    FuzzPlayHead playHead;
    TimeCodeGeneratorAudioProcessor processor { std::make_shared<NoMidiDestinations>() };
    TimecodeReaderAudioProcessor reader { std::make_shared<NoMidiDestinations>() };
};

/** Restores the bytes, saves, restores the save and saves again: both saves alike. */
void expectSavedTwiceAlike (juce::AudioProcessor& plugin, const std::uint8_t* data, std::size_t size, const std::function<void()>& afterRestoring)
{
    plugin.setStateInformation (data, (int) std::min (size, (std::size_t) std::numeric_limits<int>::max()));
    afterRestoring();

    juce::MemoryBlock saved, savedAgain;
    plugin.getStateInformation (saved);
    plugin.setStateInformation (saved.getData(), (int) saved.getSize());
    plugin.getStateInformation (savedAgain);

    if (savedAgain != saved)
    {
        std::fprintf (stderr, "%s saved after restoring its own save:\n%s\nfirst saved:\n%s\n", plugin.getName().toRawUTF8(), savedAgain.toString().toRawUTF8(), saved.toString().toRawUTF8());
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static auto& harness = *new Harness();
    auto& processor = harness.processor;
    auto& playHead = harness.playHead;

    // A restored address may lie anywhere; this process sends to no network.
    expectSavedTwiceAlike (processor, data, size, [&processor]
                           { processor.change (&Settings::artnetenabled, false); });

    // The host's position and a control note come from the data's last bytes.
    const auto timeInSamples = readOr<juce::int64> (data, size, size >= 12 ? size - 12 : 0, 0);
    const auto note = readOr<std::uint8_t> (data, size, size >= 2 ? size - 2 : 0, 0) & 0x7f;
    const auto velocity = readOr<std::uint8_t> (data, size, size >= 1 ? size - 1 : 0, 1) & 0x7f;

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (int block = 0; block < 3; ++block)
    {
        // The last block stands, with a test run from the restored start time.
        if (block == 2)
            processor.startTest();

        playHead.info.setIsPlaying (block < 2);
        playHead.info.setTimeInSamples (timeInSamples);
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), 0);
        processor.processBlock (buffer, midi);
    }

    processor.endTest();

    auto& reader = harness.reader;
    expectSavedTwiceAlike (reader, data, size, [&reader]
                           { reader.change (&ReaderSettings::artnetenabled, false); });

    // The same bytes as the reader's input, on both channels, block after block.
    juce::AudioBuffer<float> input (2, 256);

    for (std::size_t done = 0; done < std::max<std::size_t> (size, 1); done += 256)
    {
        for (int i = 0; i < 256; ++i)
        {
            const auto byte = done + (std::size_t) i < size ? data[done + (std::size_t) i] : 0;
            input.setSample (0, i, (float) byte / 128.0f - 1.0f);
            input.setSample (1, i, 1.0f - (float) byte / 128.0f);
        }

        midi.clear();
        reader.processBlock (input, midi);
    }

    return 0;
}
