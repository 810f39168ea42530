// The outputs part of the window alone: switches, the MIDI destination, the Art-Net address
// and stream id, and how a destination or an address that cannot work shows it.
#include "EditorTestSupport.h"
#include "support/MessageLoopWait.h"
#include "support/ScopedNetworkNamespace.h"
#include "support/TestPlayHead.h"

using namespace EditorTesting;

namespace
{
using EditorOutputs = PanelFixture<OutputsPanel>;
}

TEST_F (EditorOutputs, TogglesWriteTheSettingsAndTheColours)
{
    const auto cx = 175;
    const auto midiArea = [this, cx]
    { return pixelAt (panel, cx - 30, 40); };

    click (A::ltc (panel));
    EXPECT_TRUE (processor.getSettings().ltcenabled.get());

    EXPECT_EQ (midiArea(), areaOff);
    click (A::mtc (panel));
    click (A::mmc (panel));
    EXPECT_TRUE (processor.getSettings().midienabled.get());
    EXPECT_TRUE (processor.getSettings().mmcenabled.get());
    EXPECT_EQ (midiArea(), areaOn);

    click (A::mtc (panel)); // MMC still on: the area stays green, the box dark
    EXPECT_FALSE (processor.getSettings().midienabled.get());
    EXPECT_EQ (midiArea(), areaOn);
    EXPECT_EQ (A::midiOutputs (panel).findColour (juce::ComboBox::backgroundColourId), dark);

    click (A::mmc (panel));
    EXPECT_EQ (midiArea(), areaOff);
    EXPECT_EQ (A::midiOutputs (panel).findColour (juce::ComboBox::backgroundColourId), grey);

    click (A::artNet (panel));
    EXPECT_TRUE (processor.getSettings().artnetenabled.get());
    EXPECT_EQ (pixelAt (panel, cx - 34, 76), areaOn);
    EXPECT_EQ (A::address (panel).findColour (juce::Label::textColourId), dark);
}

TEST_F (EditorOutputs, ArtNetAddressIsCheckedBeforeItIsUsed)
{
    enter (A::address (panel), "192.168.0.10");
    EXPECT_EQ (processor.getSettings().ip.get(), "192.168.0.10");

    for (const auto* bad : { "192.168.0", "1.2.3.4.5", "1..2.3", "01.2.3.4", "256.1.1.1", "" })
    {
        enter (A::address (panel), bad);
        EXPECT_EQ (A::address (panel).getText(), "192.168.0.10") << bad;
        EXPECT_EQ (processor.getSettings().ip.get(), "192.168.0.10") << bad;
    }
}

TEST_F (EditorOutputs, StreamIdIsClampedAndShort)
{
    const std::pair<const char*, int> cases[] = { { "300", 255 }, { "-5", 0 }, { "ab", 0 }, { "7", 7 } };

    for (const auto& [text, id] : cases)
    {
        enter (A::streamId (panel), text);
        EXPECT_EQ (processor.getSettings().streamId.get(), id) << text;
        EXPECT_EQ (A::streamId (panel).getText(), juce::String (id)) << text;
    }

    A::streamId (panel).showEditor();
    auto* field = A::streamId (panel).getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    field->selectAll();
    field->insertTextAtCaret ("12345");
    EXPECT_EQ (field->getText(), "123");
    A::streamId (panel).hideEditor (true);
}

TEST_F (EditorOutputs, MidiOutputChoice)
{
    destinations->addDestination ("Desk", "desk");
    panel.refreshMidiOutputList();
    runMessageLoop (20);

    auto& box = A::midiOutputs (panel);
    ASSERT_EQ (box.getNumItems(), 2);
    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (processor.getSettings().midistring.get(), "Desk");
    EXPECT_TRUE (processor.getOutputs().midiOutput.isOpen());

    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (processor.getSettings().midistring.get(), "No MIDI");
    EXPECT_FALSE (processor.getOutputs().midiOutput.isOpen());
}

// An output that cannot work says so in its own control, and stops saying so once it works.
TEST_F (EditorOutputs, OutputsThatCannotWorkShowIt)
{
    auto& address = A::address (panel);

    // A host name restored from a project: shown as stored, with the reason.
    TimeCodeGeneratorAudioProcessor other (std::make_shared<InMemoryMidiDestinations>());
    other.change (&Settings::ip, "lights.local");
    restore (processor, other);
    panel.showSettings();
    panel.refresh();

    EXPECT_EQ (address.getText(), "lights.local");
    EXPECT_EQ (address.findColour (juce::Label::textColourId), problem);
    EXPECT_TRUE (address.getTooltip().contains ("no dotted IPv4 address"));

    enter (address, "127.0.0.18");
    panel.refresh();
    EXPECT_EQ (address.findColour (juce::Label::textColourId), grey);
    EXPECT_TRUE (address.getTooltip().isEmpty());

    // A MIDI destination that is there but will not open.
    destinations->addDestination ("Desk", "desk");
    destinations->setRefusesToOpen ("desk", true);
    processor.change (&Settings::midistring, "Desk");
    processor.getOutputs().updateMidiOutput();
    panel.refresh();
    EXPECT_EQ (A::midiOutputs (panel).findColour (juce::ComboBox::textColourId), problem);
    EXPECT_FALSE (A::midiOutputs (panel).getTooltip().isEmpty());

    destinations->setRefusesToOpen ("desk", false);
    processor.getOutputs().updateMidiOutput();
    panel.refresh();
    EXPECT_TRUE (processor.getOutputs().midiOutput.isOpen());
    EXPECT_NE (A::midiOutputs (panel).findColour (juce::ComboBox::textColourId), problem);
    EXPECT_TRUE (A::midiOutputs (panel).getTooltip().isEmpty());
}

// Art-Net sends that fail while playing, on a network whose loopback is down until it comes
// up: the address shows the system's reason, then recovers by itself.
TEST (EditorArtNetSends, FailingSendsShowUntilTheyGetThrough)
{
    const ScopedNetworkNamespace isolated;

    if (! isolated.isEntered())
        GTEST_SKIP() << "no right to create a network namespace";

    TimeCodeGeneratorAudioProcessor processor (std::make_shared<InMemoryMidiDestinations>());
    TestPlayHead playHead;
    processor.setPlayConfigDetails (0, 2, 48000.0, 480);
    processor.setPlayHead (&playHead);
    processor.change (&Settings::artnetenabled, true);
    processor.change (&Settings::ip, "127.0.0.1");
    auto panel = std::make_unique<OutputsPanel> (processor);

    const auto playBlock = [&] (bool playing)
    {
        playHead.playing = playing;
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    };

    // The clock's thread sends, and fails, from the first frame on; the window shows it at
    // its next refresh.
    const auto addressShows = [&] (const juce::Colour& colour)
    {
        panel->refresh();
        return A::address (*panel).findColour (juce::Label::textColourId) == colour;
    };

    playBlock (true);
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return addressShows (problem); }));
    EXPECT_TRUE (A::address (*panel).getTooltip().contains ("cannot be sent")) << A::address (*panel).getTooltip();

    ASSERT_TRUE (isolated.bringLoopbackUp());
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return addressShows (dark); })); // Art-Net on
    EXPECT_TRUE (A::address (*panel).getTooltip().isEmpty());

    playBlock (false);
    panel.reset();
    processor.setPlayHead (nullptr);
}

// The interface's cable pulled and pushed back in, as the processor's once-a-second look
// at the system sees it: the box says the destination is gone while it is, and the
// project's setting stays what the user chose.
TEST_F (EditorOutputs, DevicesAppearingAndDisappearing)
{
    const auto lookAtTheSystem = [this]
    {
        panel.refreshMidiOutputList();
        processor.getOutputs().updateMidiOutput();
        runMessageLoop (20);
    };

    destinations->addDestination ("Desk", "desk");
    processor.change (&Settings::midistring, "Desk");
    lookAtTheSystem();

    auto& box = A::midiOutputs (panel);
    EXPECT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getText(), "Desk");
    EXPECT_TRUE (processor.getOutputs().midiOutput.isOpen());

    juce::MemoryBlock stateBefore, stateAfter;
    processor.getStateInformation (stateBefore);

    destinations->removeDestination ("desk");
    lookAtTheSystem();
    EXPECT_EQ (box.getNumItems(), 1);
    EXPECT_EQ (box.getText(), "[Desk]");
    EXPECT_FALSE (processor.getOutputs().midiOutput.isOpen());

    destinations->addDestination ("Desk", "desk-again");
    lookAtTheSystem();
    EXPECT_EQ (box.getText(), "Desk");
    EXPECT_EQ (processor.getOutputs().midiOutput.getIdentifier(), "desk-again");

    processor.getStateInformation (stateAfter);
    EXPECT_EQ (stateAfter, stateBefore);
}
