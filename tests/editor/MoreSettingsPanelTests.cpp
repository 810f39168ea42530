// The second view's settings alone.
#include "EditorTestSupport.h"
#include "core/ltc/LtcSignal.h"
#include "support/TestPlayHead.h"

using namespace EditorTesting;

namespace
{
using EditorMoreSettings = PanelFixture<MoreSettingsPanel>;
}

TEST_F (EditorMoreSettings, StillSwitchesAndShowsARestoredState)
{
    click (A::still (panel));
    EXPECT_TRUE (processor.getSettings().still.get());
    click (A::still (panel));
    EXPECT_FALSE (processor.getSettings().still.get());

    TimeCodeGeneratorAudioProcessor saved (std::make_shared<InMemoryMidiDestinations>());
    saved.change (&Settings::still, true);
    restore (processor, saved);
    panel.showSettings();
    EXPECT_TRUE (A::still (panel).getToggleState());
}

TEST_F (EditorMoreSettings, TheStartTimeTakesOnlyATimecodeOfTheRateInUse)
{
    auto& field = A::startTime (panel);
    EXPECT_EQ (field.getText(), "00:00:00:00");

    processor.chooseFrameRate (1);
    enter (field, "01:00:00;24");
    EXPECT_EQ (processor.getSettings().testStart.get(), (mirelka::Timecode { 1, 0, 0, 24 }));
    EXPECT_EQ (field.getText(), "01:00:00:24");
    EXPECT_EQ (field.findColour (juce::Label::textColourId), grey);

    // Refused: the last good time stays, red, with the reason under the mouse.
    const std::tuple<int, const char*, const char*> refused[] = {
        { 1, "00:00:00:25", "Frames run from 00 to 24 at this rate" },
        { 2, "00:01:00:01", "Drop-frame timecode skips frames 00 and 01 of this minute" },
        { 1, "1:00", "Type hours:minutes:seconds:frames, such as 01:00:00:00" },
    };

    for (const auto& [rate, text, reason] : refused)
    {
        processor.chooseFrameRate (rate);
        enter (field, text);
        EXPECT_EQ (processor.getSettings().testStart.get(), (mirelka::Timecode { 1, 0, 0, 24 })) << text;
        EXPECT_EQ (field.getText(), "01:00:00:24") << text;
        EXPECT_EQ (field.findColour (juce::Label::textColourId), problem) << text;
        EXPECT_EQ (field.getTooltip(), reason) << text;
    }

    enter (field, "00:10:00:00");
    EXPECT_EQ (processor.getSettings().testStart.get(), (mirelka::Timecode { 0, 10, 0, 0 }));
    EXPECT_EQ (field.findColour (juce::Label::textColourId), grey);
}

// The button starts and ends a run; the host's play ends it and the button follows. While
// blocks arrive, the caption says nothing of LTC waiting.
TEST_F (EditorMoreSettings, TestStartsAndEndsARunThatTheHostsPlayEnds)
{
    TestPlayHead playHead;
    processor.setPlayConfigDetails (0, 2, 48000.0, 480);
    processor.setPlayHead (&playHead);
    processor.change (&Settings::ltcenabled, true);

    const auto runBlock = [&] (bool playing)
    {
        playHead.playing = playing;
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        panel.refresh();
    };

    click (A::test (panel));
    EXPECT_TRUE (processor.isTestRunning());
    runBlock (false);
    EXPECT_TRUE (A::test (panel).getToggleState());
    EXPECT_EQ (A::testCaption (panel).getText(), "Test run");
    EXPECT_TRUE (processor.isLtcRunning());

    click (A::test (panel));
    EXPECT_FALSE (processor.isTestRunning());

    click (A::test (panel));
    runBlock (true);
    EXPECT_FALSE (processor.isTestRunning());
    EXPECT_FALSE (A::test (panel).getToggleState());
    processor.setPlayHead (nullptr);
}

TEST_F (EditorMoreSettings, UserBitsTakeHexDigitsOrADateAndKeepTheLastGoodOnes)
{
    auto& field = A::userBits (panel);
    EXPECT_EQ (field.getText(), "None");

    enter (field, "0a1b2c3d");
    EXPECT_EQ (processor.getSettings().userBits.get(), "0A1B2C3D");
    EXPECT_EQ (field.getText(), "0A1B2C3D");
    EXPECT_EQ (field.findColour (juce::Label::textColourId), grey);

    const std::pair<const char*, const char*> refusedBits[] = {
        { "2026-02-30", "There is no such date" },
        { "2026-12-13 +05:45", "SMPTE 309M has no code for this time zone" },
        { "0A1B", "Type eight hex digits, or a date such as 2026-12-13 +01:00" },
    };

    for (const auto& [refused, reason] : refusedBits)
    {
        enter (field, refused);
        EXPECT_EQ (processor.getSettings().userBits.get(), "0A1B2C3D") << refused;
        EXPECT_EQ (field.getText(), "0A1B2C3D") << refused;
        EXPECT_EQ (field.findColour (juce::Label::textColourId), problem) << refused;
        EXPECT_EQ (field.getTooltip(), reason) << refused;
    }

    enter (field, "2026-12-13");
    EXPECT_EQ (field.getText(), "2026-12-13 +00:00");
    EXPECT_EQ (field.findColour (juce::Label::textColourId), grey);

    enter (field, "");
    EXPECT_EQ (processor.getSettings().userBits.get(), "");
    EXPECT_EQ (field.getText(), "None");

    TimeCodeGeneratorAudioProcessor saved (std::make_shared<InMemoryMidiDestinations>());
    saved.change (&Settings::userBits, "1999-12-31 -03:30");
    restore (processor, saved);
    panel.showSettings();
    EXPECT_EQ (field.getText(), "1999-12-31 -03:30");
}

// The level takes a number of dBFS within the range and shows it with its unit; what is
// refused leaves the last good level, red, with the reason under the mouse. The channel and
// the edges are chosen as shown, and a restored state shows all three.
TEST_F (EditorMoreSettings, LtcLevelChannelAndEdges)
{
    auto& field = A::ltcLevel (panel);
    EXPECT_EQ (field.getText(), "-3.1 dBFS");
    EXPECT_EQ (A::ltcChannel (panel).getText(), "Left");
    EXPECT_FALSE (A::riseTime (panel).getToggleState());

    enter (field, "-12.5");
    EXPECT_EQ (processor.getSettings().ltcLevel.get(), -12.5);
    EXPECT_EQ (field.getText(), "-12.5 dBFS");
    EXPECT_EQ (field.findColour (juce::Label::textColourId), grey);

    const std::pair<const char*, const char*> refused[] = {
        { "3", "Above 0 dBFS the LTC would clip: type a level from -40 to 0" },
        { "-41", "The level goes down to -40 dBFS" },
        { "-", "Type the level in dBFS, from -40 to 0, such as -12" },
    };

    for (const auto& [text, reason] : refused)
    {
        enter (field, text);
        EXPECT_EQ (processor.getSettings().ltcLevel.get(), -12.5) << text;
        EXPECT_EQ (field.getText(), "-12.5 dBFS") << text;
        EXPECT_EQ (field.findColour (juce::Label::textColourId), problem) << text;
        EXPECT_EQ (field.getTooltip(), reason) << text;
    }

    enter (field, "-20 dBFS");
    EXPECT_EQ (processor.getSettings().ltcLevel.get(), -20.0);
    EXPECT_EQ (field.findColour (juce::Label::textColourId), grey);

    A::ltcChannel (panel).setText ("Both", juce::sendNotificationSync);
    EXPECT_EQ (processor.getSettings().ltcChannel.get(), (int) mirelka::LtcChannel::both);
    A::ltcChannel (panel).setText ("Right", juce::sendNotificationSync);
    EXPECT_EQ (processor.getSettings().ltcChannel.get(), (int) mirelka::LtcChannel::right);

    click (A::riseTime (panel));
    EXPECT_TRUE (processor.getSettings().smpteRiseTime.get());

    TimeCodeGeneratorAudioProcessor saved (std::make_shared<InMemoryMidiDestinations>());
    saved.change (&Settings::ltcLevel, -40.0);
    saved.change (&Settings::ltcChannel, (int) mirelka::LtcChannel::both);
    restore (processor, saved);
    panel.showSettings();
    EXPECT_EQ (field.getText(), "-40.0 dBFS");
    EXPECT_EQ (A::ltcChannel (panel).getText(), "Both");
    EXPECT_FALSE (A::riseTime (panel).getToggleState());
}
