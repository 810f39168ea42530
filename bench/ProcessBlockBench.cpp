// The cost of one audio block while playing with LTC, MTC and Art-Net on, as a share of
// the block's real-time duration: at the chosen 25 fps, following a project whose host
// reports 25 fps and a start time, and with the host's timeline at other speeds.
#include "processor/PluginProcessor.h"
#include "support/TestPlayHead.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
/** Destinations that exist nowhere: MTC goes nowhere, as without a device chosen. */
class NoMidiDestinations final : public MidiDestinations
{
public:
    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override { return {}; }
    std::unique_ptr<MidiOutputPort> openDevice (const juce::String&) override { return nullptr; }
};

/** At 25 fps with LTC, MTC and Art-Net on, through the play head given. */
void turnEveryOutputOn (TimeCodeGeneratorAudioProcessor& processor, TestPlayHead& playHead, int blockSize)
{
    playHead.timeInSamples = 3600 * 48000;
    processor.setPlayConfigDetails (0, 2, 48000.0, blockSize);
    processor.setPlayHead (&playHead);
    processor.chooseFrameRate (1);
    processor.change (&Settings::ltcenabled, true);
    processor.change (&Settings::midienabled, true);
    processor.change (&Settings::artnetenabled, true);
    processor.change (&Settings::ip, "127.0.0.1");
}

/** Plays blocks with the timeline moving speed samples of position a sample of audio. */
void playBlocks (benchmark::State& state, int blockSize, double speed, bool followingTheProject)
{
    constexpr double sampleRate = 48000.0;

    TimeCodeGeneratorAudioProcessor processor (std::make_shared<NoMidiDestinations>());
    TestPlayHead playHead;
    playHead.playing = true;
    turnEveryOutputOn (processor, playHead, blockSize);

    if (followingTheProject)
    {
        processor.change (&Settings::followProject, true);
        playHead.frameRateBase = 25;
        playHead.projectStartSeconds = 3570.0;
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    auto positionSamples = (double) playHead.timeInSamples;

    const auto started = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));

        // At speed 1, as a host moves its position on: no rounding to weigh on the figure.
        if (speed == 1.0)
        {
            playHead.timeInSamples += blockSize;
            continue;
        }

        positionSamples += speed * blockSize;
        playHead.timeInSamples = std::llround (positionSamples);
    }

    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    processor.setPlayHead (nullptr);

    // Wall-clock seconds of processing per second of audio, in per cent.
    const auto audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["percent_of_realtime"] = 100.0 * elapsed.count() / audioSeconds;
}

void ProcessBlockPlaying (benchmark::State& state)
{
    playBlocks (state, (int) state.range (0), 1.0, state.range (1) != 0);
}

/** Speeds in hundredths: 50 is half speed, -100 reverse. */
void ProcessBlockAtSpeed (benchmark::State& state)
{
    playBlocks (state, 512, (double) state.range (0) / 100.0, false);
}
} // namespace

// A standing transport with the same outputs on, with Still off (nothing to send) and on
// (LTC repeating the standing frame).
void ProcessBlockStanding (benchmark::State& state)
{
    TimeCodeGeneratorAudioProcessor processor (std::make_shared<NoMidiDestinations>());
    TestPlayHead playHead;
    turnEveryOutputOn (processor, playHead, 512);
    processor.change (&Settings::still, state.range (0) != 0);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    processor.setPlayHead (nullptr);
}

BENCHMARK (ProcessBlockStanding)->ArgName ("still")->Arg (0)->Arg (1);

BENCHMARK (ProcessBlockPlaying)->ArgNames ({ "block", "project" })->Args ({ 512, 0 })->Args ({ 512, 1 })->Args ({ 32, 0 })->Args ({ 32, 1 });
BENCHMARK (ProcessBlockAtSpeed)->ArgName ("hundredths")->Arg (100)->Arg (50)->Arg (-100)->Arg (200);
