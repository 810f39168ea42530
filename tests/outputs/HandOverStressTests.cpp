// The message thread replaces the MIDI port and the Art-Net destination while the clock
// thread (MTC, Art-Net) and the audio thread (MMC) send through them. Run under the thread
// sanitizer, this shows the hand-over free of data races; anywhere, it shows that every
// message arrives whole at a port that was open.
#include "processor/PluginProcessor.h"
#include "support/InMemoryMidiDestinations.h"
#include "support/LoopbackReceiver.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <thread>

TEST (OutputsHandOver, SwappingPortsAndDestinationsWhileSending)
{
    auto destinations = std::make_shared<InMemoryMidiDestinations>();
    destinations->addDestination ("Desk A", "a");
    destinations->addDestination ("Desk B", "b");

    LoopbackReceiver receiverA ("127.0.0.7"), receiverB ("127.0.0.8");
    TestPlayHead playHead;

    {
        TimeCodeGeneratorAudioProcessor processor (destinations);
        processor.setPlayConfigDetails (0, 2, 48000.0, 480);
        processor.setPlayHead (&playHead);
        processor.applyFrameRate (1);
        processor.midienabled = true;
        processor.mmcenabled = true;
        processor.artnetenabled = true;
        processor.ltcenabled = true;

        // The audio thread: plays, and every so often stops and moves the stopped position,
        // so that MMC locates go out through the same port as the clock's MTC.
        std::atomic<bool> audioRunning { true };
        std::thread audio ([&]
                           {
            juce::AudioBuffer<float> buffer (2, 480);
            juce::MidiBuffer midi;

            for (int blockIndex = 0; audioRunning; ++blockIndex)
            {
                const auto stopped = blockIndex % 100 >= 90;
                playHead.playing = ! stopped;
                playHead.timeInSamples = playHead.timeInSamples + (stopped ? 1920 : 480);
                processor.processBlock (buffer, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            } });

        const juce::String addresses[] = { "127.0.0.7", "127.0.0.8", "not an address" };

        for (int swap = 0; swap < 1000; ++swap)
        {
            processor.midistring = swap % 2 == 0 ? "Desk A" : "Desk B";
            processor.updateMidiOutput();
            processor.setArtNetAddress (addresses[swap % 3]);
            std::this_thread::sleep_for (std::chrono::microseconds (1500));
        }

        audioRunning = false;
        audio.join();
        processor.setPlayHead (nullptr);
    }

    const auto messages = destinations->getSentMessages();
    EXPECT_GT (messages.size(), 100u);

    for (const auto& message : messages)
    {
        const auto size = message.bytes.size();
        const auto isQuarterFrame = size == 2 && message.bytes[0] == 0xF1;
        const auto isFullFrame = size == 10 && message.bytes[0] == 0xF0 && message.bytes[4] == 0x01 && message.bytes[9] == 0xF7;
        const auto isLocate = size == 13 && message.bytes[0] == 0xF0 && message.bytes[4] == 0x44 && message.bytes[12] == 0xF7;
        EXPECT_TRUE (isQuarterFrame || isFullFrame || isLocate);
    }

    // Ports open and close in pairs, never two at once.
    const auto events = destinations->getPortEvents();
    ASSERT_EQ (events.size() % 2, 0u);

    for (std::size_t i = 0; i < events.size(); i += 2)
    {
        EXPECT_TRUE (events[i].startsWith ("open "));
        EXPECT_EQ (events[i + 1], "close " + events[i].fromFirstOccurrenceOf (" ", false, false));
    }

    EXPECT_FALSE (receiverA.receiveFor (1).empty() && receiverB.receiveFor (1).empty());
}
