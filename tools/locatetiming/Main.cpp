// Measures at real speed what an MMC Locate costs the host's audio thread and how soon it
// leaves. The plug-in's own processor plays 10 ms blocks on their deadlines at 25 fps with
// MMC on, stops, moves the stopped position, and plays again, many times over. The MIDI
// destination is one in memory whose every send takes as long as given, as an interface
// does that passes the bytes on before it returns: 0 ms and 20 ms with MTC on as well, and
// 20 ms with MMC alone (a destination that slow cannot carry MTC's 100 messages a second:
// with MTC on, a Locate that waits behind quarter frames gives way to a newer one).
//
// For each it prints the time processBlock took, over all blocks and over those that
// decided a Locate, and the time from the start of the block that decided a Locate to the
// moment the Locate reached the destination.
//
// Argument: the number of stops (200 unless given).
#include "Percentiles.h"
#include "core/timecode/Timecode.h"
#include "processor/PluginProcessor.h"
#include "support/InMemoryMidiDestinations.h"
#include "support/TestPlayHead.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSamples = 480;
constexpr double blockMs = 1000.0 * blockSamples / sampleRate;
constexpr mirelka::FrameRateIndex rateIndex = 1; // 25 fps

double nowMs() { return mirelka::TimecodeGeneratorHiRes::readingMs(); }

/** Plays, stops and locates; the host's audio thread is the calling thread. */
class StoppingHost final
{
public:
    explicit StoppingHost (TimeCodeGeneratorAudioProcessor& processorToPlay)
        : processor (processorToPlay)
    {
        processor.setPlayConfigDetails (0, 2, sampleRate, blockSamples);
        processor.setPlayHead (&playHead);
    }

    ~StoppingHost() { processor.setPlayHead (nullptr); }

    /** Six blocks played, a stopped block (a Locate to where play stopped), two more, the
        stopped position moved by two seconds (a Locate there), two more.
    */
    void stopAndLocate()
    {
        for (int i = 0; i < 6; ++i)
            block (true, false);

        block (false, true);
        block (false, false);
        block (false, false);
        samples += 2 * (juce::int64) sampleRate;
        block (false, true);
        block (false, false);
        block (false, false);
    }

    std::vector<double> allBlocksMs, decidingBlocksMs;
    std::map<int, double> decidingBlockStartMsByLabel;

private:
    void block (bool playing, bool decidesLocate)
    {
        std::this_thread::sleep_for (std::chrono::duration<double, std::milli> (nextDueMs - nowMs()));
        nextDueMs += blockMs;

        playHead.playing = playing;
        playHead.timeInSamples = samples - 1;

        const auto startMs = nowMs();
        processor.processBlock (buffer, midi);
        const auto tookMs = nowMs() - startMs;

        allBlocksMs.push_back (tookMs);

        if (decidesLocate)
        {
            decidingBlocksMs.push_back (tookMs);
            decidingBlockStartMsByLabel[mirelka::positionToLabel ((double) samples / sampleRate, rateIndex)] = startMs;
        }

        if (playing)
            samples += blockSamples;
    }

    TimeCodeGeneratorAudioProcessor& processor;
    TestPlayHead playHead;
    juce::AudioBuffer<float> buffer { 2, blockSamples };
    juce::MidiBuffer midi;
    juce::int64 samples = 3600 * (juce::int64) sampleRate;
    double nextDueMs = nowMs();
};

void measure (double sendDurationMs, bool withMtc, int stops)
{
    auto destinations = std::make_shared<InMemoryMidiDestinations> (nowMs);
    destinations->addDestination ("Desk", "desk");
    destinations->setSendDurationMs (sendDurationMs);

    TimeCodeGeneratorAudioProcessor processor (destinations);
    processor.change (&Settings::midienabled, withMtc);
    processor.change (&Settings::mmcenabled, true);
    processor.chooseFrameRate (rateIndex);
    processor.change (&Settings::midistring, "Desk");

    StoppingHost host (processor);

    for (int stop = 0; stop < stops; ++stop)
        host.stopAndLocate();

    // The last Locate may still be on its way.
    std::this_thread::sleep_for (std::chrono::milliseconds (100 + (int) sendDurationMs));

    std::vector<double> untilSent;

    for (const auto& message : destinations->getSentMessages())
    {
        const auto& bytes = message.bytes;

        if (bytes.size() != 13 || bytes[4] != 0x44)
            continue;

        const auto label = ((bytes[7] & 0x1f) * 3600 + bytes[8] * 60 + bytes[9]) * 25 + bytes[10];

        if (const auto decided = host.decidingBlockStartMsByLabel.find (label); decided != host.decidingBlockStartMsByLabel.end())
            untilSent.push_back (message.timeMs - decided->second);
    }

    std::printf ("Sends taking %.0f ms, %s: %zu Locates decided, %zu arrived\n", sendDurationMs, withMtc ? "MTC and MMC" : "MMC alone", host.decidingBlockStartMsByLabel.size(), untilSent.size());
    printPercentilesMs ("processBlock, all blocks", host.allBlocksMs);
    printPercentilesMs ("processBlock, blocks deciding a Locate", host.decidingBlocksMs);
    printPercentilesMs ("deciding block's start -> Locate sent", untilSent);
}
} // namespace

int main (int argc, char** argv)
{
    const auto stops = argc > 1 ? std::max (1, std::atoi (argv[1])) : 200;
    const juce::ScopedJuceInitialiser_GUI juce;

    measure (0.0, true, stops);
    measure (20.0, true, stops);
    measure (20.0, false, stops);
    return 0;
}
