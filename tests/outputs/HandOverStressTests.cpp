// The message thread replaces the MIDI port and the Art-Net destination while the clock
// thread sends MTC, the Locates the audio thread hands it, and Art-Net through them. Run under the thread
// sanitizer, this shows the hand-over free of data races; anywhere, it shows that every
// message arrives whole at a port that was open.
#include "processor/PluginProcessor.h"
#include "support/ArtTimeCode.h"
#include "support/InMemoryMidiDestinations.h"
#include "support/LoopbackReceiver.h"
#include "support/MtcStream.h"
#include "support/TestPlayHead.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{
/** A host's audio thread that plays at 25 fps with MTC, MMC, LTC and Art-Net on, and every
    so often stops and moves the stopped position, so that MMC locates go out through the
    same port as the clock's MTC; told to, it plays on without stopping. It starts standing,
    so that a Locate goes out at once, however slowly a busy machine runs its blocks.
*/
class AudioThreadStoppingNowAndThen final
{
public:
    explicit AudioThreadStoppingNowAndThen (TimeCodeGeneratorAudioProcessor& processorToPlay)
        : processor (processorToPlay)
    {
        processor.setPlayConfigDetails (0, 2, 48000.0, 480);
        processor.setPlayHead (&playHead);
        processor.chooseFrameRate (1);
        processor.change (&Settings::midienabled, true);
        processor.change (&Settings::mmcenabled, true);
        processor.change (&Settings::artnetenabled, true);
        processor.change (&Settings::ltcenabled, true);
        thread = std::thread ([this]
                              { run(); });
    }

    ~AudioThreadStoppingNowAndThen()
    {
        running = false;
        thread.join();
        processor.setPlayHead (nullptr);
    }

    /** From now on the host plays without stopping: returns once a whole block has played
        so, whatever stop was under way before.
    */
    bool playOn()
    {
        const auto playedBefore = blocksPlayedOn.load();
        playOnWithoutStopping = true;
        return waitUntil ([&]
                          { return blocksPlayedOn > playedBefore + 1; });
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;

        for (int blockIndex = 0; running; ++blockIndex)
        {
            const auto stopped = (blockIndex < 3 || blockIndex % 100 >= 90) && ! playOnWithoutStopping;
            playHead.playing = ! stopped;
            playHead.timeInSamples = playHead.timeInSamples + (stopped ? 1920 : 480);
            processor.processBlock (buffer, midi);

            if (playHead.playing)
                ++blocksPlayedOn;

            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    TimeCodeGeneratorAudioProcessor& processor;
    TestPlayHead playHead;
    std::atomic<bool> running { true }, playOnWithoutStopping { false };
    std::atomic<long> blocksPlayedOn { 0 };
    std::thread thread;
};

bool isLocate (const std::vector<juce::uint8>& bytes)
{
    return bytes.size() == 13 && bytes[0] == 0xF0 && bytes[4] == 0x44 && bytes[12] == 0xF7;
}

long locatesSent (const InMemoryMidiDestinations& destinations)
{
    const auto sent = destinations.getSentMessages();
    return std::count_if (sent.begin(), sent.end(), [] (const auto& message)
                          { return isLocate (message.bytes); });
}

/** Every message arrived whole, Locates among them, and ports opened and closed in pairs,
    never two at once.
*/
void expectWholeMessagesAndPairedPorts (const InMemoryMidiDestinations& destinations)
{
    for (const auto& message : destinations.getSentMessages())
    {
        const auto size = message.bytes.size();
        const auto isQuarterFrame = size == 2 && message.bytes[0] == 0xF1;
        const auto isFullFrame = size == 10 && message.bytes[0] == 0xF0 && message.bytes[4] == 0x01 && message.bytes[9] == 0xF7;
        EXPECT_TRUE (isQuarterFrame || isFullFrame || isLocate (message.bytes));
    }

    EXPECT_GT (locatesSent (destinations), 0);

    const auto events = destinations.getPortEvents();
    ASSERT_EQ (events.size() % 2, 0u);

    for (std::size_t i = 0; i < events.size(); i += 2)
    {
        EXPECT_TRUE (events[i].startsWith ("open "));
        EXPECT_EQ (events[i + 1], "close " + events[i].fromFirstOccurrenceOf (" ", false, false));
    }
}

/** Reads every packet still on its way to the receiver, once the sender is gone: each a
    whole ArtTimeCode packet within the first hour at one of the rates the test played. Returns
    how many arrived.
*/
std::size_t expectWholeArtTimeCodePackets (LoopbackReceiver& receiver, std::initializer_list<int> types)
{
    const auto packets = receiver.receiveUntilQuiet();

    for (const auto& datagram : packets)
    {
        const auto packet = readArtTimeCode (datagram.bytes);
        EXPECT_TRUE (packet.has_value()) << datagram.bytes.size() << " bytes";

        if (! packet.has_value())
            continue;

        EXPECT_NE (std::find (types.begin(), types.end(), packet->type), types.end()) << packet->type;
        EXPECT_EQ (packet->hours, 0);
    }

    return packets.size();
}

void sleepMicroseconds (int us) { std::this_thread::sleep_for (std::chrono::microseconds (us)); }
} // namespace

TEST (OutputsHandOver, SwappingPortsAndDestinationsWhileSending)
{
    auto destinations = std::make_shared<InMemoryMidiDestinations>();
    destinations->addDestination ("Desk A", "a");
    destinations->addDestination ("Desk B", "b");

    LoopbackReceiver receiverA ("127.0.0.7"), receiverB ("127.0.0.8");

    {
        TimeCodeGeneratorAudioProcessor processor (destinations);
        const AudioThreadStoppingNowAndThen audio (processor);
        const juce::String addresses[] = { "127.0.0.7", "127.0.0.8", "not an address" };

        for (int swap = 0; swap < 1000; ++swap)
        {
            processor.change (&Settings::midistring, swap % 2 == 0 ? "Desk A" : "Desk B");
            processor.change (&Settings::ip, addresses[swap % 3]);

            // Now and then a port stays long enough for its MTC to start with a full frame.
            sleepMicroseconds (swap % 25 == 0 ? 50000 : 1500);
        }
    }

    EXPECT_GT (destinations->getSentMessages().size(), 100u);
    expectWholeMessagesAndPairedPorts (*destinations);
    EXPECT_GT (expectWholeArtTimeCodePackets (receiverA, { 1 }) + expectWholeArtTimeCodePackets (receiverB, { 1 }), 0u);
}

// A destination that leaves and comes back many times a second, sometimes noticed gone and
// sometimes not, under a new identifier or its old one: after it came back the last time,
// MTC reaches it again from a full frame on, and nothing sent is lost any more.
TEST (OutputsHandOver, DestinationLeavingAndReturningWhileSending)
{
    auto destinations = std::make_shared<InMemoryMidiDestinations>();
    juce::String identifier ("desk-0");
    destinations->addDestination ("Desk", identifier);
    double lastReturnMs = 0;

    {
        TimeCodeGeneratorAudioProcessor processor (destinations);
        processor.change (&Settings::midistring, "Desk");
        AudioThreadStoppingNowAndThen audio (processor);
        ASSERT_TRUE (waitUntil ([&]
                                { return locatesSent (*destinations) > 0; }));

        for (int round = 1; round <= 400; ++round)
        {
            destinations->removeDestination (identifier);

            if (round % 2 == 0)
                processor.getOutputs().updateMidiOutput();

            sleepMicroseconds (1500);

            if (round % 3 != 0)
                identifier = "desk-" + juce::String (round);

            if (round == 400)
            {
                ASSERT_TRUE (audio.playOn());
                lastReturnMs = juce::Time::getMillisecondCounterHiRes();
            }

            destinations->addDestination ("Desk", identifier);
            processor.getOutputs().updateMidiOutput();
            sleepMicroseconds (1500);
        }

        // Back for good: MTC reaches it again, from a full frame on.
        EXPECT_TRUE (waitUntil ([&]
                                { return mtcStreamFault (stampedFrom (destinations->getSentMessages(), lastReturnMs), 25, 4).empty(); }));
        EXPECT_EQ (processor.getOutputs().midiOutput.getIdentifier(), identifier);
    }

    EXPECT_FALSE (destinations->getLostMessages().empty());
    expectWholeMessagesAndPairedPorts (*destinations);
    EXPECT_EQ (destinations->getCallsOffTheMessageThread(), 0);

    const auto sinceLastReturn = stampedFrom (destinations->getSentMessages(), lastReturnMs);
    EXPECT_TRUE (stampedFrom (destinations->getLostMessages(), lastReturnMs).empty());
    EXPECT_EQ (mtcStreamFault (sinceLastReturn, 25, 4), "");

    for (const auto& message : sinceLastReturn)
        EXPECT_EQ (message.identifier, identifier);
}

// The window presses and releases Test, and changes the rate, while the host's audio thread
// plays, stops and locates: every message whole, and once the host plays on, no test is left
// running.
TEST (OutputsHandOver, TestPressedAndReleasedWhileTheHostStartsAndStops)
{
    auto destinations = std::make_shared<InMemoryMidiDestinations>();
    destinations->addDestination ("Desk", "desk");
    LoopbackReceiver receiver ("127.0.0.15");

    {
        TimeCodeGeneratorAudioProcessor processor (destinations);
        processor.change (&Settings::midistring, "Desk");
        processor.change (&Settings::ip, "127.0.0.15");
        AudioThreadStoppingNowAndThen audio (processor);
        auto testsSeen = 0;

        for (int press = 0; press < 600; ++press)
        {
            if (press % 2 == 0)
                processor.startTest();
            else
                processor.endTest();

            if (press % 7 == 0)
                processor.chooseFrameRate (press % 3 == 0 ? 2 : 1);

            testsSeen += processor.testPositionNow().has_value() ? 1 : 0;
            processor.ltcWaitsForHost();
            sleepMicroseconds (press % 20 == 0 ? 30000 : 2500);
        }

        EXPECT_GT (testsSeen, 0);

        // With no test pressed, the next stretch the host stands in sends a Locate, however
        // a busy machine spread the presses over the host's stops.
        EXPECT_TRUE (waitUntil ([&]
                                { return locatesSent (*destinations) > 0; }));

        ASSERT_TRUE (audio.playOn());
        processor.startTest();
        EXPECT_TRUE (waitUntil ([&]
                                { return ! processor.isTestRunning(); }));
    }

    expectWholeMessagesAndPairedPorts (*destinations);
    EXPECT_GT (expectWholeArtTimeCodePackets (receiver, { 1, 2 }), 0u);
}
