// What the processor's once-a-second look at the system's MIDI destinations costs on the
// message thread: the system's listing through JUCE, and the processor's own work when its
// port is open and its destination still there.
#include "processor/PluginProcessor.h"
#include "support/InMemoryMidiDestinations.h"

#include <benchmark/benchmark.h>

namespace
{
void MidiSystemListing (benchmark::State& state)
{
    SystemMidiDestinations system;

    for (auto _ : state)
        benchmark::DoNotOptimize (system.getAvailableDevices());
}

void MidiLookWithPortOpen (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto destinations = std::make_shared<InMemoryMidiDestinations>();

    for (int i = 0; i < state.range (0); ++i)
        destinations->addDestination ("Interface " + juce::String (i) + " Port 1", juce::String (128 + i) + "-0");

    TimeCodeGeneratorAudioProcessor processor (destinations);
    processor.change (&Settings::midistring, "Interface 0 Port 1");

    for (auto _ : state)
        processor.getOutputs().updateMidiOutput();

    if (! processor.getOutputs().midiOutput.isOpen())
        state.SkipWithError ("the port did not stay open");
}
} // namespace

BENCHMARK (MidiSystemListing);
BENCHMARK (MidiLookWithPortOpen)->Arg (4)->Arg (32);
