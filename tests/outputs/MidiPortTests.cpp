#include "processor/PluginProcessor.h"
#include "support/InMemoryMidiDestinations.h"
#include "support/MtcStream.h"
#include "support/TestPlayHead.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Events = std::vector<juce::String>;

/** Sends one message through the processor's port and tells which destination received it. */
juce::String destinationReceivingMessages (TimeCodeGeneratorAudioProcessor& processor, const InMemoryMidiDestinations& destinations)
{
    const auto before = destinations.getSentMessages().size();
    processor.getOutputs().midiOutput.sendLocate ({}, 1);
    const auto sent = destinations.getSentMessages();
    return sent.size() > before ? sent.back().identifier : juce::String();
}
} // namespace

// Which destination the chosen name opens, as the user chooses names one after another and
// the processor looks at the system after each choice and once more at the end.
TEST (OutputsMidiPort, TheChosenNameOpensOnePort)
{
    struct Destination
    {
        const char* name;
        const char* identifier;
    };

    struct Case
    {
        const char* rule;
        std::vector<Destination> present; ///< in the system's order
        std::vector<const char*> chosen;
        std::vector<Destination> appearingBeforeTheLastLook;
        Events portEvents;
        const char* receiving; ///< the identifier a message sent reaches; empty for none
    };

    const Case cases[] = {
        { "No MIDI closes and stays closed", { { "Desk", "desk" } }, { "Desk", "No MIDI" }, {}, { "open desk", "close desk" }, "" },
        { "a destination appearing later opens at the next look", {}, { "Desk" }, { { "Desk", "desk" } }, { "open desk" }, "desk" },
        { "of two destinations of one name the last is used", { { "Desk", "first" }, { "Other", "other" }, { "Desk", "second" } }, { "Desk" }, {}, { "open second" }, "second" },
        { "another choice closes the old port before opening the new", { { "Desk", "desk" }, { "Video", "video" } }, { "Desk", "Video" }, {}, { "open desk", "close desk", "open video" }, "video" },
        { "names compare whole and case-sensitive", { { "desk", "lower" }, { "Desk 2", "longer" } }, { "Desk" }, {}, {}, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rule);
        const auto destinations = std::make_shared<InMemoryMidiDestinations>();
        TimeCodeGeneratorAudioProcessor processor (destinations);

        for (const auto& [name, identifier] : c.present)
            destinations->addDestination (name, identifier);

        for (const auto* name : c.chosen)
        {
            processor.change (&Settings::midistring, name);
            processor.getOutputs().updateMidiOutput();
        }

        for (const auto& [name, identifier] : c.appearingBeforeTheLastLook)
            destinations->addDestination (name, identifier);

        processor.getOutputs().updateMidiOutput();

        EXPECT_EQ (destinations->getPortEvents(), c.portEvents);
        EXPECT_EQ (processor.getOutputs().midiOutput.isOpen(), std::string (c.receiving) != "");
        EXPECT_EQ (destinationReceivingMessages (processor, *destinations), c.receiving);
    }
}

//==============================================================================
// A destination that leaves the system while MTC runs, and what comes back, as the
// processor's once-a-second look at the system ("look") sees it.
namespace
{
enum class Step
{
    unplug, ///< the destination in use leaves the system
    plugBackUnderNewId, ///< it comes back as "desk-2"
    plugBackUnderSameId, ///< it comes back as "desk-1"
    look, ///< the processor's housekeeping
    chooseNoMidi,
    loadSavedState, ///< the project as saved before the unplug, with MTC on and "Desk"
};

struct FollowCase
{
    const char* name;
    bool twinOfTheSameName; ///< a second "Desk", earlier in the system's order
    std::vector<Step> steps;
    const char* finalPort; ///< the identifier the port ends on; empty for none
};

void PrintTo (const FollowCase& followCase, std::ostream* os) { *os << followCase.name; }

struct MidiFollowing : ::testing::TestWithParam<FollowCase>
{
    std::shared_ptr<InMemoryMidiDestinations> destinations = std::make_shared<InMemoryMidiDestinations>();
    TimeCodeGeneratorAudioProcessor processor { destinations };
    TestPlayHead playHead;

    void SetUp() override
    {
        processor.setPlayConfigDetails (0, 2, 48000.0, 480);
        processor.setPlayHead (&playHead);
        processor.chooseFrameRate (1);
        processor.change (&Settings::midienabled, true);
    }

    void TearDown() override { processor.setPlayHead (nullptr); }

    void block (bool playing)
    {
        playHead.playing = playing;
        playHead.timeInSamples = 3600 * 48000;
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    static void wait (int ms) { std::this_thread::sleep_for (std::chrono::milliseconds (ms)); }
    static double now() { return juce::Time::getMillisecondCounterHiRes(); }
};
} // namespace

TEST_P (MidiFollowing, TheStreamFollowsTheDestination)
{
    const auto& followCase = GetParam();

    if (followCase.twinOfTheSameName)
        destinations->addDestination ("Desk", "twin");

    destinations->addDestination ("Desk", "desk-1");
    processor.change (&Settings::midistring, "Desk");
    ASSERT_EQ (processor.getOutputs().midiOutput.getIdentifier(), "desk-1");

    juce::MemoryBlock savedProject;
    processor.getStateInformation (savedProject);

    block (true);
    ASSERT_TRUE (waitUntil ([this]
                            { return mtcStreamFault (destinations->getSentMessages(), 25, 1).empty(); }))
        << mtcStreamFault (destinations->getSentMessages(), 25, 1);

    auto changeSeenMs = std::numeric_limits<double>::infinity();
    auto lastStepMs = 0.0;

    for (const auto step : followCase.steps)
    {
        lastStepMs = now();

        switch (step)
        {
            case Step::unplug:
                destinations->removeDestination ("desk-1");
                break;
            case Step::plugBackUnderNewId:
                destinations->addDestination ("Desk", "desk-2");
                break;
            case Step::plugBackUnderSameId:
                destinations->addDestination ("Desk", "desk-1");
                break;
            case Step::look:
                // Seen once the old port is closed: a send on it may still be under way
                // while the look begins.
                processor.getOutputs().updateMidiOutput();
                changeSeenMs = std::min (changeSeenMs, now());
                break;
            case Step::chooseNoMidi:
                processor.change (&Settings::midistring, "No MIDI");
                break;
            case Step::loadSavedState:
                processor.setStateInformation (savedProject.getData(), (int) savedProject.getSize());
                break;
        }

        wait (100);
    }

    const juce::String finalPort (followCase.finalPort);

    if (finalPort.isNotEmpty())
        EXPECT_TRUE (waitUntil ([&]
                                { return mtcStreamFault (stampedFrom (destinations->getSentMessages(), lastStepMs), 25, 3).empty(); }));
    else
        wait (300); // for anything that should not come

    block (false);

    EXPECT_EQ (processor.getOutputs().midiOutput.isOpen(), finalPort.isNotEmpty());
    EXPECT_EQ (processor.getOutputs().midiOutput.getIdentifier(), finalPort);

    // Once the processor saw the destination go, nothing more is sent on its port.
    EXPECT_TRUE (stampedFrom (destinations->getLostMessages(), changeSeenMs).empty());

    const auto afterLastStep = stampedFrom (destinations->getSentMessages(), lastStepMs);

    if (finalPort.isEmpty())
    {
        EXPECT_TRUE (stampedFrom (destinations->getSentMessages(), changeSeenMs).empty());
    }
    else
    {
        for (const auto& message : afterLastStep)
            EXPECT_EQ (message.identifier, finalPort);

        EXPECT_EQ (mtcStreamFault (afterLastStep, 25, 3), "");

        // Lost sends and the reopen left the clock where it was: the full frame after the
        // return is as many frames on from the one at the start as time went by, give or
        // take a few a busy machine may have sent late (a clock locked anew would be back at
        // the start, seconds away).
        const auto fullFrameLabel = [] (const InMemoryMidiDestinations::SentMessage& full)
        { return ((full.bytes[5] & 0x1f) * 3600 + full.bytes[6] * 60 + full.bytes[7]) * 25 + full.bytes[8]; };
        const auto atStart = destinations->getSentMessages().front();
        const auto& afterReturn = afterLastStep.front();
        ASSERT_EQ (afterReturn.bytes.size(), 10u);
        EXPECT_NEAR (fullFrameLabel (afterReturn) - fullFrameLabel (atStart), (afterReturn.timeMs - atStart.timeMs) / 40.0, 3.0);
    }

    // The setting changes only when the user chooses.
    const auto noMidiChosen = std::find (followCase.steps.begin(), followCase.steps.end(), Step::chooseNoMidi) != followCase.steps.end();
    EXPECT_EQ (processor.getSettings().midistring.get(), noMidiChosen ? "No MIDI" : "Desk");
    EXPECT_EQ (destinations->getCallsOffTheMessageThread(), 0);
}

// Named from "Outputs", as every test of this subsystem is, for its CTest label.
INSTANTIATE_TEST_SUITE_P (
    Outputs,
    MidiFollowing,
    ::testing::Values (
        FollowCase { "Unplugged", false, { Step::unplug, Step::look }, "" },
        FollowCase { "BackUnderANewIdentifier", false, { Step::unplug, Step::look, Step::plugBackUnderNewId, Step::look }, "desk-2" },
        FollowCase { "BackUnderTheSameIdentifier", false, { Step::unplug, Step::look, Step::plugBackUnderSameId, Step::look }, "desk-1" },
        FollowCase { "BackBeforeTheNextLook", false, { Step::unplug, Step::plugBackUnderNewId, Step::look }, "desk-2" },
        FollowCase { "TwinOfTheSameNameTakesOver", true, { Step::unplug, Step::look }, "twin" },
        FollowCase { "NoMidiChosenWhileGone", false, { Step::unplug, Step::look, Step::chooseNoMidi, Step::plugBackUnderNewId, Step::look }, "" },
        FollowCase { "StateLoadedWhileGone", false, { Step::unplug, Step::look, Step::loadSavedState, Step::plugBackUnderNewId, Step::look }, "desk-2" }),
    [] (const auto& testInfo)
    { return std::string (testInfo.param.name); });
