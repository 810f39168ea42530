/*
 * These tests drive a TimeCodeGeneratorAudioProcessor the way a host would, through settings,
 * saved state, processBlock and a play head, and check what comes out. MIDI goes to an
 * InMemoryMidiDestinations that records port openings and messages, and Art-Net goes to a loopback
 * socket, so no device is needed. The output tests follow one order: choose the destination and
 * settings, play a block at a known position, wait for the clock to send, then compare the bytes.
 * ProcessorDestruction builds its own processor, because it has to destroy it halfway through the
 * test.
 */
#include "processor/PluginProcessor.h"
#include "support/ArtTimeCode.h"
#include "support/InMemoryMidiDestinations.h"
#include "support/LoopbackReceiver.h"
#include "support/MessageLoopWait.h"
#include "support/TestPlayHead.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// GoogleTest builds a new fixture for each test, so settings and recorded messages never carry
// over. The destinations must stay declared above the processor: members are initialised in
// declaration order, and the processor's initialiser reads the pointer.
struct ProcessorFixture : ::testing::Test
{
    std::shared_ptr<InMemoryMidiDestinations> destinations = std::make_shared<InMemoryMidiDestinations>();
    TimeCodeGeneratorAudioProcessor processor { destinations };
};

using ProcessorDefaults = ProcessorFixture;
using ProcessorLifecycle = ProcessorFixture;
} // namespace

TEST_F (ProcessorDefaults, AnswersTheHost)
{
    EXPECT_EQ (processor.getName(), "MirelkaTimecode");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.acceptsMidi());
    // Timecode leaves through the processor's own MIDI output rather than the host's MidiBuffer,
    // which processBlock returns empty.
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), juce::String());
}

TEST_F (ProcessorDefaults, DeclaresOneStereoOutputBusAndNoInput)
{
    EXPECT_EQ (processor.getBusCount (true), 0);
    // Fatal, unlike the checks around it: without an output bus, getBus returns null and the lines
    // below would dereference it.
    ASSERT_EQ (processor.getBusCount (false), 1);

    const auto* output = processor.getBus (false, 0);
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_EQ (output->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (output->isEnabledByDefault());
}

TEST_F (ProcessorDefaults, EverySettingStartsAtItsDefault)
{
    EXPECT_FALSE (processor.getSettings().ltcenabled.get());
    EXPECT_FALSE (processor.getSettings().midienabled.get());
    EXPECT_FALSE (processor.getSettings().mmcenabled.get());
    EXPECT_FALSE (processor.getSettings().artnetenabled.get());
    EXPECT_FALSE (processor.getSettings().offsetenabled.get());
    EXPECT_EQ (processor.getSettings().offsetval.get(), 0);
    EXPECT_EQ (processor.getSettings().offsetmsf.get(), 0);
    EXPECT_EQ (processor.getFrameRateChoice().index, 0);
    EXPECT_EQ (processor.getFrameRateChoice().exactFps(), 24.0);
    EXPECT_FALSE (processor.getFrameRateChoice().dropFrameFlag);
    EXPECT_EQ (processor.getSettings().midistring.get(), "No MIDI");
    EXPECT_EQ (processor.getSettings().ip.get(), "127.0.0.1");
    EXPECT_EQ (processor.getSettings().streamId.get(), 0);
    EXPECT_EQ (processor.getSettings().midiControlStartVal.get(), 1);
    EXPECT_EQ (processor.getSettings().clockMode.get(), 0);
    EXPECT_FALSE (processor.stateRestored);
}

TEST_F (ProcessorDefaults, LeavesTheClockStopped)
{
    EXPECT_FALSE (processor.clockPlan().running);
}

TEST_F (ProcessorDefaults, OpensNoMidiPortDuringConstruction)
{
    EXPECT_FALSE (processor.getOutputs().midiOutput.isOpen());
    // The event list also catches a port that was opened and closed again, which isOpen alone
    // would miss.
    EXPECT_TRUE (destinations->getPortEvents().empty());
}

TEST_F (ProcessorLifecycle, SelectingARateSetsTheIndexAndTheExactRate)
{
    processor.chooseFrameRate (2);
    EXPECT_EQ (processor.getFrameRateChoice().index, 2);
    // Index 2 is the 29.97 rate, held as the quotient 30 / 1.001 and not as the rounded decimal.
    EXPECT_DOUBLE_EQ (processor.getFrameRateChoice().exactFps(), 30.0 / 1.001);

    // An index from outside reaches the setting but leaves the exact rate.
    processor.chooseFrameRate (9);
    EXPECT_EQ (processor.getFrameRateChoice().index, 9);
    EXPECT_DOUBLE_EQ (processor.getFrameRateChoice().exactFps(), 30.0 / 1.001);
}

TEST_F (ProcessorLifecycle, PrepareToPlayChangesNothing)
{
    juce::MemoryBlock before, after;
    processor.getStateInformation (before);
    processor.prepareToPlay (96000.0, 64);
    processor.getStateInformation (after);

    // MemoryBlock equality compares size and bytes, so a change to any stored setting would show
    // here.
    EXPECT_EQ (before, after);
    EXPECT_EQ (processor.getFrameRateChoice().exactFps(), 24.0);
}

TEST_F (ProcessorLifecycle, HousekeepingTimerOpensTheChosenDestinationWithoutAnEditor)
{
    destinations->addDestination ("Show Control", "port-1");
    processor.change (&Settings::midistring, "Show Control");

    // The message loop has to run while waiting, since JUCE delivers timer callbacks on the
    // message thread. Three seconds leaves room for more than one of the once-a-second looks.
    EXPECT_TRUE (runMessageLoopUntil ([this]
                                      { return processor.getOutputs().midiOutput.isOpen(); },
                                      3000));
    EXPECT_EQ (processor.getOutputs().midiOutput.getName(), "Show Control");
}

// A project opened and played at once: its destination opens with the state, not at the
// next once-a-second look, and only ever on the message thread.
TEST_F (ProcessorLifecycle, RestoredStateOpensItsDestinationAtOnce)
{
    destinations->addDestination ("Show Control", "port-1");
    juce::MemoryBlock project;
    {
        // This instance has its own empty destinations, so the name "Show Control" travels only in
        // the saved state and the fixture's event record stays untouched.
        TimeCodeGeneratorAudioProcessor saved (std::make_shared<InMemoryMidiDestinations>());
        saved.change (&Settings::midistring, "Show Control");
        saved.change (&Settings::midienabled, true);
        saved.getStateInformation (project);
    }

    processor.setStateInformation (project.getData(), (int) project.getSize());
    // Checked without running the message loop in between, so the port must already be open when
    // setStateInformation returns on this thread.
    EXPECT_EQ (processor.getOutputs().midiOutput.getIdentifier(), "port-1");

    TimeCodeGeneratorAudioProcessor loadedElsewhere (destinations);
    std::thread hostThread ([&]
                            { loadedElsewhere.setStateInformation (project.getData(), (int) project.getSize()); });
    // The message loop stands still during the join, so a setStateInformation that waited for the
    // message thread would hang here. Opening the port has to be left to the loop run below.
    hostThread.join();

    // Well before the housekeeping's first look, a second after construction.
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return loadedElsewhere.getOutputs().midiOutput.isOpen(); },
                                      500));
    EXPECT_EQ (destinations->getCallsOffTheMessageThread(), 0);
}

TEST_F (ProcessorLifecycle, ProcessBlockLeavesSilenceAndConsumesMidi)
{
    juce::AudioBuffer<float> buffer (2, 256);
    // AudioBuffer's constructor leaves its samples uninitialised, so they are zeroed before the
    // two test samples go in.
    buffer.clear();
    buffer.setSample (0, 10, 0.5f);
    buffer.setSample (1, 20, -0.5f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 0, (juce::uint8) 30), 0);

    processor.processBlock (buffer, midi);

    // getMagnitude without a channel takes the largest absolute value over both, so exactly zero
    // means that neither 0.5 on the left nor -0.5 on the right got through.
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    EXPECT_TRUE (midi.isEmpty());
}

// One block played hands the clock its start: MTC begins with the full frame of the block's
// position, quarter frames follow, and an ArtTimeCode packet carries the same frame.
TEST_F (ProcessorLifecycle, OneBlockPlayedStartsMtcAndArtNet)
{
    // Bound before anything is played, because a datagram sent while nobody listens is lost.
    LoopbackReceiver receiver ("127.0.0.24");
    ASSERT_TRUE (receiver.isBound());
    destinations->addDestination ("Show Control", "port-1");
    processor.change (&Settings::midistring, "Show Control");
    processor.change (&Settings::midienabled, true);
    processor.change (&Settings::artnetenabled, true);
    processor.change (&Settings::ip, "127.0.0.24");
    processor.chooseFrameRate (1);

    TestPlayHead playHead;
    playHead.playing = true;
    // At 25 fps a frame is 1920 samples, so this position, cut down to a whole frame, would be
    // label 89999. The checks below expect 90000, so the lead must not cost a frame.
    playHead.timeInSamples = 3600 * 48000 - 1; // 01:00:00:00 with the host's one-sample lead
    processor.setPlayConfigDetails (0, 2, 48000.0, 480);
    processor.setPlayHead (&playHead);
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    const auto packets = receiver.receiveAtLeast (1);
    EXPECT_TRUE (waitUntil ([this]
                            { return destinations->getSentMessages().size() >= 2; }));

    // The stop reaches the processor only with the next block. The play head is then detached
    // because it is a local and the fixture's processor outlives it.
    playHead.playing = false;
    processor.processBlock (buffer, midi);
    processor.setPlayHead (nullptr);

    const auto sent = destinations->getSentMessages();
    ASSERT_GE (sent.size(), 2u);
    // The fifth byte, 0x01, marks a full frame. The next, 0x21, packs rate code 1 (25 fps) above
    // the five hour bits holding 1; minutes, seconds and frames are zero.
    EXPECT_EQ (sent[0].bytes, (std::vector<juce::uint8> { 0xf0, 0x7f, 0x7f, 0x01, 0x01, 0x21, 0x00, 0x00, 0x00, 0xf7 }));
    EXPECT_EQ (sent[1].bytes, (std::vector<juce::uint8> { 0xf1, 0x00 })); // piece 0: frames, low nibble

    ASSERT_FALSE (packets.empty());
    const auto packet = readArtTimeCode (packets.front().bytes);
    ASSERT_TRUE (packet.has_value());
    EXPECT_EQ (packet->type, 1);
    EXPECT_EQ (packet->label(), 3600 * 25);
}

// Destroyed while its clock sends quarter frames, the processor ends the clock's ticking
// before it releases the MIDI output the ticks send to: no message follows the port's
// closing (the sanitizer builds catch a tick that would reach it), and the port closes once.
TEST (ProcessorDestruction, EndsAllTickingBeforeReleasingOutputs)
{
    // Destinations and play head are declared outside the inner block, so both outlive the
    // processor and the record can be read after its destruction.
    auto destinations = std::make_shared<InMemoryMidiDestinations>();
    destinations->addDestination ("Show Control", "port-1");
    TestPlayHead playHead;
    playHead.playing = true;
    playHead.timeInSamples = 3600 * 48000;

    {
        TimeCodeGeneratorAudioProcessor processor (destinations);
        processor.change (&Settings::midistring, "Show Control");
        processor.change (&Settings::midienabled, true);
        // Opens the port now instead of waiting for the housekeeping timer, so it is ready when
        // the block starts the clock.
        processor.getOutputs().updateMidiOutput();
        ASSERT_TRUE (processor.getOutputs().midiOutput.isOpen());

        processor.setPlayConfigDetails (0, 2, 48000.0, 480);
        processor.setPlayHead (&playHead);
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        // The full frame, then quarter frames from the clock: it ticks.
        ASSERT_TRUE (waitUntil ([&destinations]
                                { return destinations->getSentMessages().size() >= 4; }));
        // No stopped block is played first: the play head still says playing, so the destructor
        // meets a running clock.
        processor.setPlayHead (nullptr);
    }

    // Comparing the whole list also fails on a second close or a reopening, not just on a missing
    // close.
    EXPECT_EQ (destinations->getPortEvents(), (std::vector<juce::String> { "open port-1", "close port-1" }));

    // Ten quarter frames' time: a clock still ticking would have sent some.
    const auto sentWhenDestroyed = destinations->getSentMessages().size();
    // The rate is still the default 24 fps, which makes 96 quarter frames a second, one about
    // every 10.4 ms. The wait is meant to run out, so this test always takes that time when it
    // passes.
    EXPECT_FALSE (waitUntil ([&]
                             { return destinations->getSentMessages().size() > sentWhenDestroyed; },
                             100.0));
}
