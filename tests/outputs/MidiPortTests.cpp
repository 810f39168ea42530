#include "processor/PluginProcessor.h"
#include "support/InMemoryMidiDestinations.h"

#include <gtest/gtest.h>

namespace
{
using Events = std::vector<juce::String>;

struct OutputsMidiPort : ::testing::Test
{
    std::shared_ptr<InMemoryMidiDestinations> destinations = std::make_shared<InMemoryMidiDestinations>();
    TimeCodeGeneratorAudioProcessor processor { destinations };

    /** Sends one message through the open port and tells which destination received it. */
    juce::String destinationReceivingMessages()
    {
        const auto before = destinations->getSentMessages().size();
        processor.midiOutput.sendQuarterFrame (0, 0);
        const auto sent = destinations->getSentMessages();
        return sent.size() > before ? sent.back().identifier : juce::String();
    }
};
} // namespace

TEST_F (OutputsMidiPort, NoMidiClosesAndStaysClosed)
{
    destinations->addDestination ("Desk", "desk");
    processor.midistring = "Desk";
    processor.updateMidiOutput();
    ASSERT_TRUE (processor.midiOutput.isOpen());

    processor.midistring = "No MIDI";
    processor.updateMidiOutput();
    processor.updateMidiOutput();

    EXPECT_FALSE (processor.midiOutput.isOpen());
    EXPECT_EQ (destinationReceivingMessages(), "");
    EXPECT_EQ (destinations->getPortEvents(), (Events { "open desk", "close desk" }));
}

TEST_F (OutputsMidiPort, DestinationAppearingLaterOpensAtTheNextCall)
{
    processor.midistring = "Desk";
    processor.updateMidiOutput();
    EXPECT_FALSE (processor.midiOutput.isOpen());

    destinations->addDestination ("Desk", "desk");
    processor.updateMidiOutput();

    EXPECT_TRUE (processor.midiOutput.isOpen());
    EXPECT_EQ (destinationReceivingMessages(), "desk");
}

TEST_F (OutputsMidiPort, OfTwoDestinationsWithOneNameTheLastIsUsed)
{
    destinations->addDestination ("Desk", "first");
    destinations->addDestination ("Other", "other");
    destinations->addDestination ("Desk", "second");
    processor.midistring = "Desk";
    processor.updateMidiOutput();

    EXPECT_EQ (destinationReceivingMessages(), "second");
}

TEST_F (OutputsMidiPort, PickingAnotherClosesTheOldPortBeforeOpeningTheNew)
{
    destinations->addDestination ("Desk", "desk");
    destinations->addDestination ("Video", "video");
    processor.midistring = "Desk";
    processor.updateMidiOutput();
    processor.midistring = "Video";
    processor.updateMidiOutput();

    EXPECT_EQ (destinations->getPortEvents(), (Events { "open desk", "close desk", "open video" }));
    EXPECT_EQ (destinationReceivingMessages(), "video");
}

TEST_F (OutputsMidiPort, UnpluggingKeepsThePortAndReplugDoesNotReopen)
{
    destinations->addDestination ("Desk", "desk");
    processor.midistring = "Desk";
    processor.updateMidiOutput();

    destinations->removeDestination ("desk");
    processor.updateMidiOutput();
    EXPECT_TRUE (processor.midiOutput.isOpen());

    destinations->addDestination ("Desk", "desk");
    processor.updateMidiOutput();

    EXPECT_EQ (destinations->getPortEvents(), (Events { "open desk" }));
    EXPECT_EQ (destinationReceivingMessages(), "desk");
}

TEST_F (OutputsMidiPort, NamesCompareWholeAndCaseSensitive)
{
    destinations->addDestination ("desk", "lower");
    destinations->addDestination ("Desk 2", "longer");
    processor.midistring = "Desk";
    processor.updateMidiOutput();

    EXPECT_FALSE (processor.midiOutput.isOpen());
}
