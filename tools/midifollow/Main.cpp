// Measures at real speed how soon MTC reaches a MIDI destination again, with the plug-in's
// own processor, its housekeeping timer on a real message loop and a host's audio thread
// that plays 10 ms blocks on their deadlines. The system's destinations are stood in for by
// destinations in memory (this machine has no MIDI), which leave and come back as a USB
// interface does when its cable is pulled and pushed back in.
//
//   replug: the destination leaves while the transport plays and is back 2.5 s later under
//           a new identifier, at a random phase of the once-a-second look: from its return
//           to the port opened anew, to the first full frame and to the first quarter frame
//           it receives.
//   load:   a project with MTC on is restored and played at once: from the moment the first
//           block was due to the first full frame and the first quarter frame, with the
//           state handed over on the message thread and on another thread.
//
// Argument: the number of trials of each (12 unless given).
#include "Percentiles.h"
#include "processor/PluginProcessor.h"
#include "support/InMemoryMidiDestinations.h"
#include "support/TestPlayHead.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
double nowMs() { return mirelka::TimecodeGeneratorHiRes::readingMs(); }

/** Runs the message loop, so that timers and hand-overs to the message thread happen. */
void runMessageLoopFor (double ms)
{
    const auto end = nowMs() + ms;

    while (nowMs() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

/** Runs the message loop for ms and tells when the condition first held, to a
    millisecond, if it did.
*/
std::optional<double> runMessageLoopNoting (const std::function<bool()>& condition, double ms)
{
    const auto end = nowMs() + ms;
    std::optional<double> heldMs;

    while (nowMs() < end)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        if (! heldMs && condition())
            heldMs = nowMs();
    }

    return heldMs;
}

/** A host's audio thread: plays 480-sample blocks at 48 kHz, each when it falls due, from
    one hour and startSamples in.
*/
class PacedHost final
{
public:
    static constexpr double blockMs = 10.0;

    PacedHost (TimeCodeGeneratorAudioProcessor& processorToPlay, juce::int64 startSamples)
        : processor (processorToPlay)
        , start (3600 * 48000 + startSamples)
    {
        processor.setPlayConfigDetails (0, 2, 48000.0, 480);
        processor.setPlayHead (&playHead);
        playHead.playing = true;
        thread = std::thread ([this]
                              { run(); });
    }

    ~PacedHost()
    {
        running = false;
        thread.join();
        processor.setPlayHead (nullptr);
    }

    /** When the first block was due. */
    const double firstBlockDueMs = nowMs();

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;

        for (juce::int64 block = 0; running; ++block)
        {
            const auto dueMs = firstBlockDueMs + (double) block * blockMs;
            std::this_thread::sleep_for (std::chrono::duration<double, std::milli> (dueMs - nowMs()));
            playHead.timeInSamples = start + block * 480;
            processor.processBlock (buffer, midi);
        }
    }

    TimeCodeGeneratorAudioProcessor& processor;
    const juce::int64 start;
    TestPlayHead playHead;
    std::atomic<bool> running { true };
    std::thread thread;
};

struct FirstMtc
{
    std::optional<double> fullFrameMs, quarterFrameMs;
};

FirstMtc firstMtcAt (const InMemoryMidiDestinations& destinations, const juce::String& identifier)
{
    FirstMtc first;

    for (const auto& message : destinations.getSentMessages())
    {
        if (message.identifier != identifier)
            continue;

        if (message.bytes.size() == 10 && ! first.fullFrameMs)
            first.fullFrameMs = message.timeMs;

        if (message.bytes.size() == 2 && ! first.quarterFrameMs)
            first.quarterFrameMs = message.timeMs;
    }

    return first;
}

/** Collects one figure over the trials and prints its percentiles. */
class Figure final
{
public:
    explicit Figure (std::string whatItIs)
        : what (std::move (whatItIs))
    {
    }

    void add (std::optional<double> ms)
    {
        if (ms)
            values.push_back (*ms);
        else
            ++missing;
    }

    void print()
    {
        std::sort (values.begin(), values.end());
        std::printf ("  %-44s n=%-3zu p50 %7.1f ms   p90 %7.1f ms   max %7.1f ms%s\n",
                     what.c_str(),
                     values.size(),
                     percentileOfSorted (values, 0.5),
                     percentileOfSorted (values, 0.9),
                     values.empty() ? 0.0 : values.back(),
                     missing > 0 ? ("   never: " + std::to_string (missing)).c_str() : "");
    }

private:
    std::string what;
    std::vector<double> values;
    int missing = 0;
};

std::optional<double> after (std::optional<double> ms, double originMs)
{
    return ms ? std::optional<double> (*ms - originMs) : std::nullopt;
}

void measureReplugging (int trials)
{
    auto destinations = std::make_shared<InMemoryMidiDestinations> (nowMs);
    juce::String identifier ("desk-0");
    destinations->addDestination ("Desk", identifier);

    TimeCodeGeneratorAudioProcessor processor (destinations);
    processor.change (&Settings::midienabled, true);
    processor.chooseFrameRate (1);
    processor.change (&Settings::midistring, "Desk");
    const PacedHost host (processor, 0);

    Figure closed ("leave -> port closed"), reopened ("return -> port opened anew"), fullFrame ("return -> first full frame"), quarterFrame ("return -> first quarter frame");
    std::mt19937 random (12345);

    for (int trial = 1; trial <= trials; ++trial)
    {
        runMessageLoopFor (std::uniform_real_distribution<double> (300.0, 1300.0) (random));
        destinations->removeDestination (identifier);
        const auto leaveMs = nowMs();
        closed.add (after (runMessageLoopNoting ([&]
                                                 { return ! processor.getOutputs().midiOutput.isOpen(); },
                                                 2500.0),
                           leaveMs));

        identifier = "desk-" + juce::String (trial);
        destinations->addDestination ("Desk", identifier);
        const auto returnMs = nowMs();
        reopened.add (after (runMessageLoopNoting ([&]
                                                   { return processor.getOutputs().midiOutput.getIdentifier() == identifier; },
                                                   1500.0),
                             returnMs));

        const auto first = firstMtcAt (*destinations, identifier);
        fullFrame.add (after (first.fullFrameMs, returnMs));
        quarterFrame.add (after (first.quarterFrameMs, returnMs));
    }

    std::printf ("Destination back 2.5 s after it left, under a new identifier, while playing at 25 fps:\n");
    closed.print();
    reopened.print();
    fullFrame.print();
    quarterFrame.print();
}

void measureLoadingAndPlaying (int trials, bool loadOnAnotherThread)
{
    juce::MemoryBlock project;
    {
        TimeCodeGeneratorAudioProcessor saved (std::make_shared<InMemoryMidiDestinations>());
        saved.change (&Settings::midienabled, true);
        saved.change (&Settings::midistring, "Desk");
        saved.chooseFrameRate (1);
        saved.getStateInformation (project);
    }

    Figure fullFrame ("first block due -> first full frame"), quarterFrame ("first block due -> first quarter frame");
    std::mt19937 random (54321);

    for (int trial = 0; trial < trials; ++trial)
    {
        auto destinations = std::make_shared<InMemoryMidiDestinations> (nowMs);
        destinations->addDestination ("Desk", "desk");
        TimeCodeGeneratorAudioProcessor processor (destinations);

        // Somewhere in the housekeeping's second, as a host opens a project whenever it does.
        runMessageLoopFor (std::uniform_real_distribution<double> (0.0, 1000.0) (random));

        if (loadOnAnotherThread)
            std::thread ([&]
                         { processor.setStateInformation (project.getData(), (int) project.getSize()); })
                .join();
        else
            processor.setStateInformation (project.getData(), (int) project.getSize());

        double firstBlockDueMs = 0;
        {
            const PacedHost host (processor, std::uniform_int_distribution<juce::int64> (0, 1919) (random));
            firstBlockDueMs = host.firstBlockDueMs;
            runMessageLoopFor (300.0);
        }

        const auto first = firstMtcAt (*destinations, "desk");
        fullFrame.add (after (first.fullFrameMs, firstBlockDueMs));
        quarterFrame.add (after (first.quarterFrameMs, firstBlockDueMs));
    }

    std::printf ("Project restored on %s and played at once, 25 fps:\n", loadOnAnotherThread ? "another thread" : "the message thread");
    fullFrame.print();
    quarterFrame.print();
}
} // namespace

int main (int argc, char** argv)
{
    const auto trials = argc > 1 ? std::max (1, std::atoi (argv[1])) : 12;
    const juce::ScopedJuceInitialiser_GUI juce;

    measureReplugging (trials);
    measureLoadingAndPlaying (trials, false);
    measureLoadingAndPlaying (trials, true);
    return 0;
}
