// The plug-in window, built around a processor and driven through its controls as a
// user would: clicks, typing and pasting into fields, choices in the boxes.
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "support/InMemoryMidiDestinations.h"
#include "support/ScopedNetworkNamespace.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <limits>

/** The window's controls, for the tests' hands and eyes. */
class EditorTestAccess
{
public:
    using Editor = TimeCodeGeneratorAudioProcessorEditor;

    static MirelkaTextButton& ltc (Editor& e) { return e.ltcButton; }
    static MirelkaTextButton& mtc (Editor& e) { return e.mtcButton; }
    static MirelkaTextButton& mmc (Editor& e) { return e.mmcButton; }
    static MirelkaTextButton& artNet (Editor& e) { return e.artNetButton; }
    static MirelkaTextButton& offset (Editor& e) { return e.offsetButton; }
    static juce::Button& clockMode (Editor& e) { return *e.clockModeButton; }
    static juce::ComboBox& midiOutputs (Editor& e) { return e.midiOutputBox; }
    static juce::ComboBox& midiControl (Editor& e) { return e.midiControlBox; }
    static juce::Label& timecode (Editor& e) { return e.timecodeLabel; }
    static juce::Label& unit (Editor& e) { return e.unitLabel; }
    static juce::Label& hostClock (Editor& e) { return e.hostClockLabel; }
    static juce::Label& hostClockCaption (Editor& e) { return e.hostClockCaption; }
    static juce::Label& address (Editor& e) { return e.artNetAddressLabel; }
    static juce::Label& streamId (Editor& e) { return e.streamIdLabel; }
    static juce::Label& separator (Editor& e) { return e.offsetSeparatorLabel; }
    static juce::Label& delay (Editor& e) { return e.delayLabel; }
    static juce::Label& delayCaption (Editor& e) { return e.delayCaption; }

    static std::array<juce::Label*, 4> offsetFields (Editor& e)
    {
        return { &e.offsetHoursLabel, &e.offsetMinutesLabel, &e.offsetSecondsLabel, &e.offsetSubLabel };
    }

    static std::array<MirelkaTextButton*, 6> rates (Editor& e)
    {
        return { &e.rateButtons[0], &e.rateButtons[1], &e.rateButtons[2], &e.rateButtons[3], &e.rateButtons[4], &e.rateButtons[5] };
    }

    static void tick (Editor& e) { e.refresh(); }
};

namespace
{
using A = EditorTestAccess;

const juce::Colour dark (0xff282828), grey (0xff969696), areaOff (0xff464646), areaOn (0xff90ee90);

void runMessageLoop (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Clicks as the mouse does: the toggle flips, then the listeners hear of it. */
void click (juce::Button& button)
{
    button.triggerClick();
    runMessageLoop (20);
}

/** Opens a field, types or pastes the text through its input filter, and commits it. */
void enter (juce::Label& field, const juce::String& text)
{
    field.showEditor();
    auto* editor = field.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->selectAll();
    editor->insertTextAtCaret (text);
    field.hideEditor (false);
}

/** Types one character at a time, as a keyboard does. */
void type (juce::Label& field, const juce::String& text)
{
    field.showEditor();
    auto* editor = field.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->selectAll();
    editor->insertTextAtCaret ({});

    for (int i = 0; i < text.length(); ++i)
        editor->insertTextAtCaret (juce::String::charToString (text[i]));

    field.hideEditor (false);
}

juce::StringArray fieldTexts (TimeCodeGeneratorAudioProcessorEditor& editor)
{
    juce::StringArray texts;

    for (auto* field : A::offsetFields (editor))
        texts.add (field->getText());

    return texts;
}

juce::Colour pixelAt (juce::Component& component, int x, int y)
{
    return component.createComponentSnapshot (component.getLocalBounds()).getPixelAt (x, y);
}

struct EditorFixture : ::testing::Test
{
    std::shared_ptr<InMemoryMidiDestinations> destinations = std::make_shared<InMemoryMidiDestinations>();
    TimeCodeGeneratorAudioProcessor processor { destinations };
    std::unique_ptr<TimeCodeGeneratorAudioProcessorEditor> editor;

    void SetUp() override { openEditor(); }

    void openEditor()
    {
        editor.reset (static_cast<TimeCodeGeneratorAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        runMessageLoop (20); // the construction-time notifications
    }

    void closeEditor()
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());

        editor.reset();
    }

    void TearDown() override { closeEditor(); }

    juce::MemoryBlock savedState()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }
};

using EditorLayout = EditorFixture;
using EditorOffset = EditorFixture;
using EditorDisplay = EditorFixture;
using EditorReactions = EditorFixture;
using EditorRefresh = EditorFixture;
} // namespace

TEST_F (EditorLayout, ControlsSitWhereTheyBelong)
{
    ASSERT_EQ (editor->getWidth(), 350);
    ASSERT_EQ (editor->getHeight(), 420);

    const std::pair<juce::Component*, juce::Rectangle<int>> bounds[] = {
        { &A::ltc (*editor), { 55, 50, 240, 35 } },
        { &A::mtc (*editor), { 55, 86, 40, 35 } },
        { &A::mmc (*editor), { 96, 86, 40, 35 } },
        { &A::midiOutputs (*editor), { 137, 86, 158, 36 } },
        { &A::artNet (*editor), { 55, 122, 81, 35 } },
        { &A::address (*editor), { 137, 132, 118, 15 } },
        { &A::streamId (*editor), { 255, 132, 40, 15 } },
        { &A::timecode (*editor), { 25, 165, 335, 50 } },
        { &A::unit (*editor), { 263, 210, 38, 15 } },
        { &A::clockMode (*editor), { 160, 220, 30, 12 } },
        { &A::hostClockCaption (*editor), { 95, 240, 80, 16 } },
        { &A::hostClock (*editor), { 175, 240, 150, 16 } },
        { A::rates (*editor)[0], { 75, 265, 66, 34 } },
        { A::rates (*editor)[1], { 142, 265, 66, 34 } },
        { A::rates (*editor)[3], { 209, 265, 66, 34 } },
        { A::rates (*editor)[2], { 75, 300, 66, 35 } },
        { A::rates (*editor)[4], { 142, 300, 66, 35 } },
        { A::rates (*editor)[5], { 209, 300, 66, 35 } },
        { &A::midiControl (*editor), { 175, 336, 100, 35 } },
        { &A::offset (*editor), { 75, 371, 99, 34 } },
        { A::offsetFields (*editor)[0], { 173, 381, 40, 15 } },
        { A::offsetFields (*editor)[3], { 245, 381, 40, 15 } },
        { &A::separator (*editor), { 191, 381, 100, 15 } },
    };

    for (const auto& [component, expected] : bounds)
        EXPECT_EQ (component->getBounds(), expected) << component->getName() << " " << expected.toString();
}

// Added controls take room the specified ones leave free.
TEST_F (EditorLayout, DelayFieldSitsWhereNothingElseIs)
{
    const std::vector<juce::Component*> delayControls { &A::delay (*editor), &A::delayCaption (*editor) };

    for (auto* added : delayControls)
    {
        EXPECT_TRUE (editor->getLocalBounds().contains (added->getBounds()));

        for (auto* other : editor->getChildren())
        {
            if (other->isVisible() && std::find (delayControls.begin(), delayControls.end(), other) == delayControls.end())
            {
                EXPECT_FALSE (added->getBounds().intersects (other->getBounds())) << other->getName() << " " << other->getBounds().toString();
            }
        }
    }

    EXPECT_EQ (A::delay (*editor).getText(), "0 ms");
}

TEST_F (EditorLayout, NewWindowShowsTheSettings)
{
    EXPECT_FALSE (A::ltc (*editor).getToggleState());
    EXPECT_TRUE (A::rates (*editor)[0]->getToggleState());
    EXPECT_EQ (A::midiControl (*editor).getText(), "C-2");
    EXPECT_EQ (A::address (*editor).getText(), "127.0.0.1");
    EXPECT_EQ (A::streamId (*editor).getText(), "0");
    EXPECT_EQ (fieldTexts (*editor).joinIntoString (" "), "00 00 00 00");
    EXPECT_EQ (A::timecode (*editor).getText(), "00:00:00.00");
    EXPECT_EQ (A::unit (*editor).getText(), "FF");
    EXPECT_EQ (A::midiOutputs (*editor).getText(), "No MIDI");
    EXPECT_FALSE (A::hostClock (*editor).isVisible());
    EXPECT_FALSE (A::hostClockCaption (*editor).isVisible());
    EXPECT_EQ (A::separator (*editor).findColour (juce::Label::textColourId), grey);
}

TEST_F (EditorReactions, RateTogglesKeepExactlyOneOn)
{
    for (int index : { 2, 5, 5, 0 })
    {
        click (*A::rates (*editor)[(std::size_t) index]);
        EXPECT_EQ (processor.getFrameRateChoice().index, index);
        EXPECT_EQ (processor.getFrameRateChoice().dropFrameFlag, index == 2);
        EXPECT_EQ (processor.clock->getFrameRate(), index);

        for (int other = 0; other < 6; ++other)
            EXPECT_EQ (A::rates (*editor)[(std::size_t) other]->getToggleState(), other == index) << "after " << index;
    }
}

TEST_F (EditorReactions, OutputTogglesWriteTheSettingsAndTheColours)
{
    const auto cx = 175;

    click (A::ltc (*editor));
    EXPECT_TRUE (processor.ltcenabled);

    EXPECT_EQ (pixelAt (*editor, cx - 30, 90), areaOff);
    click (A::mtc (*editor));
    click (A::mmc (*editor));
    EXPECT_TRUE (processor.midienabled);
    EXPECT_TRUE (processor.mmcenabled);
    EXPECT_EQ (pixelAt (*editor, cx - 30, 90), areaOn);

    click (A::mtc (*editor)); // MMC still on: the area stays green, the box dark
    EXPECT_FALSE (processor.midienabled);
    EXPECT_EQ (pixelAt (*editor, cx - 30, 90), areaOn);
    EXPECT_EQ (A::midiOutputs (*editor).findColour (juce::ComboBox::backgroundColourId), dark);

    click (A::mmc (*editor));
    EXPECT_EQ (pixelAt (*editor, cx - 30, 90), areaOff);
    EXPECT_EQ (A::midiOutputs (*editor).findColour (juce::ComboBox::backgroundColourId), grey);

    click (A::artNet (*editor));
    EXPECT_TRUE (processor.artnetenabled);
    EXPECT_EQ (pixelAt (*editor, cx - 34, 126), areaOn);
    EXPECT_EQ (A::address (*editor).findColour (juce::Label::textColourId), dark);

    click (A::offset (*editor));
    EXPECT_TRUE (processor.offsetenabled);
    EXPECT_TRUE (A::hostClock (*editor).isVisible());
    EXPECT_EQ (pixelAt (*editor, cx + 3, 374), areaOn);
    EXPECT_EQ (A::offsetFields (*editor)[0]->findColour (juce::Label::textColourId), dark);
}

TEST_F (EditorReactions, ArtNetAddressIsCheckedBeforeItIsUsed)
{
    enter (A::address (*editor), "192.168.0.10");
    EXPECT_EQ (processor.getArtNetAddress(), "192.168.0.10");

    for (const auto* bad : { "192.168.0", "1.2.3.4.5", "1..2.3", "01.2.3.4", "256.1.1.1", "" })
    {
        enter (A::address (*editor), bad);
        EXPECT_EQ (A::address (*editor).getText(), "192.168.0.10") << bad;
        EXPECT_EQ (processor.getArtNetAddress(), "192.168.0.10") << bad;
    }
}

TEST_F (EditorReactions, DelayTakesSignedMillisecondsClampedOnCommit)
{
    const std::tuple<const char*, int, const char*> cases[] = {
        { "40", 40, "+40 ms" },
        { "-25", -25, "-25 ms" },
        { "5000", 1000, "+1000 ms" },
        { "abc", 1000, "+1000 ms" }, // letters never reach the field: nothing was typed
        { "-", 1000, "+1000 ms" },
        { "0", 0, "0 ms" },
    };

    for (const auto& [text, delayMs, shown] : cases)
    {
        type (A::delay (*editor), text);
        EXPECT_EQ (processor.mtcArtnetDelayMs, delayMs) << text;
        EXPECT_EQ (A::delay (*editor).getText(), shown) << text;
    }
}

TEST_F (EditorReactions, StreamIdIsClampedAndShort)
{
    const std::pair<const char*, int> cases[] = { { "300", 255 }, { "-5", 0 }, { "ab", 0 }, { "7", 7 } };

    for (const auto& [text, id] : cases)
    {
        enter (A::streamId (*editor), text);
        EXPECT_EQ (processor.streamId, id) << text;
        EXPECT_EQ (A::streamId (*editor).getText(), juce::String (id)) << text;
    }

    A::streamId (*editor).showEditor();
    auto* field = A::streamId (*editor).getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    field->selectAll();
    field->insertTextAtCaret ("12345");
    EXPECT_EQ (field->getText(), "123");
    A::streamId (*editor).hideEditor (true);
}

TEST_F (EditorReactions, MidiControlOctave)
{
    auto& box = A::midiControl (*editor);
    box.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (processor.midiControlStartVal, 0);
    EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId), grey);
    EXPECT_EQ (pixelAt (*editor, 80, 340), areaOff);

    box.setSelectedItemIndex (5, juce::sendNotificationSync);
    EXPECT_EQ (processor.midiControlStartVal, 5);
    EXPECT_EQ (box.getText(), "C2");
    EXPECT_EQ (pixelAt (*editor, 80, 340), areaOn);
}

TEST_F (EditorReactions, MidiOutputChoice)
{
    destinations->addDestination ("Desk", "desk");
    editor->refreshMidiOutputList();
    runMessageLoop (20);

    auto& box = A::midiOutputs (*editor);
    ASSERT_EQ (box.getNumItems(), 2);
    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (processor.midistring, "Desk");
    EXPECT_TRUE (processor.midiOutput.isOpen());

    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (processor.midistring, "No MIDI");
    EXPECT_FALSE (processor.midiOutput.isOpen());
}

TEST_F (EditorOffset, PastingAWholeOffsetSetsAllFields)
{
    processor.applyFrameRate (1);
    enter (*A::offsetFields (*editor)[2], "01:02:03:04");
    runMessageLoop (20);

    EXPECT_EQ (processor.offsetval, 3723160);
    A::tick (*editor);
    EXPECT_EQ (fieldTexts (*editor).joinIntoString (" "), "01 02 03 04");

    enter (*A::offsetFields (*editor)[0], "1:2:3.5");
    runMessageLoop (20);
    A::tick (*editor);
    EXPECT_EQ (fieldTexts (*editor).joinIntoString (" "), "01 02 03 05");

    for (const auto* nothing : { "1:2:3", "1:60:0:0", "1:2:3:4:5", "1:2:x:4", "abc", "12345678901" })
    {
        enter (*A::offsetFields (*editor)[1], nothing);
        runMessageLoop (20);
        EXPECT_EQ (processor.offsetval, 3723200) << nothing;
    }

    enter (*A::offsetFields (*editor)[2], "0:0:0:99999999999"); // beyond the int range
    runMessageLoop (20);
    EXPECT_EQ (processor.offsetval, std::numeric_limits<int>::max());

    enter (*A::offsetFields (*editor)[3], "::.");
    runMessageLoop (20);
    EXPECT_EQ (processor.offsetval, 0);
}

TEST_F (EditorOffset, FieldsCommitWithinTheirRanges)
{
    processor.applyFrameRate (1);

    type (*A::offsetFields (*editor)[0], "24");
    EXPECT_EQ (A::offsetFields (*editor)[0]->getText(), "00");
    EXPECT_EQ (processor.offsetval, 0);

    type (*A::offsetFields (*editor)[0], "1");
    type (*A::offsetFields (*editor)[1], "-5");
    EXPECT_EQ (processor.offsetval, 3300000);
    EXPECT_EQ (fieldTexts (*editor).joinIntoString (" "), "00 55 00 00");

    type (*A::offsetFields (*editor)[3], "12");
    EXPECT_EQ (processor.offsetval, 3300480);
    EXPECT_EQ (A::offsetFields (*editor)[3]->getText(), "12");

    type (*A::offsetFields (*editor)[3], "25");
    EXPECT_EQ (processor.offsetval, 3300480);
    EXPECT_EQ (A::offsetFields (*editor)[3]->getText(), "12");

    click (*A::rates (*editor)[3]); // 30 fps: the same 480 ms are 14 frames
    EXPECT_EQ (A::offsetFields (*editor)[3]->getText(), "14");

    type (*A::offsetFields (*editor)[0], "1a2"); // letters never reach the field
    EXPECT_EQ (A::offsetFields (*editor)[0]->getText(), "12");
}

TEST_F (EditorDisplay, FourDisplayModes)
{
    processor.applyFrameRate (1);
    processor.currentFrame = 90061;
    A::tick (*editor);
    EXPECT_EQ (A::timecode (*editor).getText(), "01:00:02.11");

    click (A::clockMode (*editor));
    EXPECT_EQ (A::timecode (*editor).getText(), "01:00:02.44");
    EXPECT_EQ (A::unit (*editor).getText(), "mm");
    EXPECT_EQ (processor.clockMode, 1);

    processor.currentFrame = 90061 + 1; // 40 ms on: redrawn
    A::tick (*editor);
    EXPECT_EQ (A::timecode (*editor).getText(), "01:00:02.48");

    click (A::clockMode (*editor));
    EXPECT_EQ (A::timecode (*editor).getText(), "01:00:02.480");
    EXPECT_EQ (A::unit (*editor).getText(), "mmm");

    click (A::clockMode (*editor));
    EXPECT_EQ (processor.clockMode, 0);
    EXPECT_EQ (A::timecode (*editor).getText(), "01:00:02.12");

    processor.currentFrame = -3;
    A::tick (*editor);
    EXPECT_EQ (A::timecode (*editor).getText(), "00:00:00.00");
}

TEST_F (EditorDisplay, HostClockAndRunningColour)
{
    click (A::offset (*editor));

    const std::pair<double, const char*> cases[] = { { std::nan (""), "00:00:00.00" }, { -1.5, "00:00:01.50" }, { -3700.0, "-1:01:40.00" } };

    for (const auto& [seconds, text] : cases)
    {
        processor.hostTimeSeconds = seconds;
        A::tick (*editor);
        EXPECT_EQ (A::hostClock (*editor).getText(), text);
    }

    EXPECT_EQ (A::timecode (*editor).findColour (juce::Label::textColourId), juce::Colours::lightblue);
}

TEST_F (EditorRefresh, TakesOverARestoredStateOnce)
{
    TimeCodeGeneratorAudioProcessor other (std::make_shared<InMemoryMidiDestinations>());
    other.ltcenabled = true;
    other.artnetenabled = true;
    other.midistring = "Gone Device";
    other.setArtNetAddress ("10.1.2.3");
    other.streamId = 9;
    other.clockMode = 7;
    other.offsetval = 61000;
    other.applyFrameRate (2);
    other.midiControlStartVal = 0;
    juce::MemoryBlock state;
    other.getStateInformation (state);

    processor.setStateInformation (state.getData(), (int) state.getSize());
    A::tick (*editor);
    runMessageLoop (20);

    EXPECT_TRUE (A::ltc (*editor).getToggleState());
    EXPECT_TRUE (A::artNet (*editor).getToggleState());
    EXPECT_TRUE (A::rates (*editor)[2]->getToggleState());
    EXPECT_EQ (A::address (*editor).getText(), "10.1.2.3");
    EXPECT_EQ (A::streamId (*editor).getText(), "9");
    EXPECT_EQ (A::unit (*editor).getText(), "mmm");
    EXPECT_EQ (A::midiOutputs (*editor).getText(), "[Gone Device]");
    EXPECT_EQ (A::midiControl (*editor).getText(), "Disabled");
    EXPECT_EQ (fieldTexts (*editor).joinIntoString (" "), "00 01 01 000");
    EXPECT_EQ (processor.midistring, "Gone Device"); // the bracketed name stores nothing

    // A later restore does not reach the toggles of this window, only a new one.
    processor.ltcenabled = false;
    processor.setStateInformation (state.getData(), (int) state.getSize());
    processor.ltcenabled = false;
    A::tick (*editor);
    EXPECT_TRUE (A::ltc (*editor).getToggleState());
}

// An output that cannot work says so in its own control, and stops saying so once it works.
TEST_F (EditorRefresh, OutputsThatCannotWorkShowIt)
{
    const auto problem = juce::Colour (0xffc0392b);
    auto& address = A::address (*editor);

    // A host name restored from a project: shown as stored, with the reason.
    TimeCodeGeneratorAudioProcessor other (std::make_shared<InMemoryMidiDestinations>());
    other.setArtNetAddress ("lights.local");
    other.mtcArtnetDelayMs = 40;
    juce::MemoryBlock state;
    other.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    A::tick (*editor);

    EXPECT_EQ (address.getText(), "lights.local");
    EXPECT_EQ (address.findColour (juce::Label::textColourId), problem);
    EXPECT_TRUE (address.getTooltip().contains ("no dotted IPv4 address"));
    EXPECT_EQ (A::delay (*editor).getText(), "+40 ms");

    enter (address, "127.0.0.18");
    A::tick (*editor);
    EXPECT_EQ (address.findColour (juce::Label::textColourId), grey);
    EXPECT_TRUE (address.getTooltip().isEmpty());

    // A MIDI destination that is there but will not open.
    destinations->addDestination ("Desk", "desk");
    destinations->setRefusesToOpen ("desk", true);
    processor.midistring = "Desk";
    processor.updateMidiOutput();
    A::tick (*editor);
    EXPECT_EQ (A::midiOutputs (*editor).findColour (juce::ComboBox::textColourId), problem);
    EXPECT_FALSE (A::midiOutputs (*editor).getTooltip().isEmpty());

    destinations->setRefusesToOpen ("desk", false);
    processor.updateMidiOutput();
    A::tick (*editor);
    EXPECT_TRUE (processor.midiOutput.isOpen());
    EXPECT_NE (A::midiOutputs (*editor).findColour (juce::ComboBox::textColourId), problem);
    EXPECT_TRUE (A::midiOutputs (*editor).getTooltip().isEmpty());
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
    processor.artnetenabled = true;
    processor.setArtNetAddress ("127.0.0.1");
    std::unique_ptr<TimeCodeGeneratorAudioProcessorEditor> editor (static_cast<TimeCodeGeneratorAudioProcessorEditor*> (processor.createEditorIfNeeded()));

    const auto playBlock = [&] (bool playing)
    {
        playHead.playing = playing;
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    };

    playBlock (true);
    runMessageLoop (200);
    A::tick (*editor);
    EXPECT_EQ (A::address (*editor).findColour (juce::Label::textColourId), juce::Colour (0xffc0392b));
    EXPECT_TRUE (A::address (*editor).getTooltip().contains ("cannot be sent")) << A::address (*editor).getTooltip();

    ASSERT_TRUE (isolated.bringLoopbackUp());
    runMessageLoop (200);
    A::tick (*editor);
    EXPECT_EQ (A::address (*editor).findColour (juce::Label::textColourId), dark); // Art-Net on
    EXPECT_TRUE (A::address (*editor).getTooltip().isEmpty());

    playBlock (false);
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    processor.setPlayHead (nullptr);
}

// The interface's cable pulled and pushed back in, as the processor's once-a-second look
// at the system sees it: the box says the destination is gone while it is, and the
// project's setting stays what the user chose.
TEST_F (EditorRefresh, DevicesAppearingAndDisappearing)
{
    const auto lookAtTheSystem = [this]
    {
        editor->refreshMidiOutputList();
        processor.updateMidiOutput();
        runMessageLoop (20);
    };

    destinations->addDestination ("Desk", "desk");
    processor.midistring = "Desk";
    lookAtTheSystem();

    auto& box = A::midiOutputs (*editor);
    EXPECT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getText(), "Desk");
    EXPECT_TRUE (processor.midiOutput.isOpen());

    juce::MemoryBlock stateBefore, stateAfter;
    processor.getStateInformation (stateBefore);

    destinations->removeDestination ("desk");
    lookAtTheSystem();
    EXPECT_EQ (box.getNumItems(), 1);
    EXPECT_EQ (box.getText(), "[Desk]");
    EXPECT_FALSE (processor.midiOutput.isOpen());

    destinations->addDestination ("Desk", "desk-again");
    lookAtTheSystem();
    EXPECT_EQ (box.getText(), "Desk");
    EXPECT_EQ (processor.midiOutput.getIdentifier(), "desk-again");

    processor.getStateInformation (stateAfter);
    EXPECT_EQ (stateAfter, stateBefore);
}

TEST_F (EditorRefresh, WindowsComeAndGoWithoutTouchingTheProcessor)
{
    processor.ltcenabled = true;
    processor.offsetval = 1234;
    processor.midiControlStartVal = 4;
    const auto before = savedState();

    for (int i = 0; i < 5; ++i)
    {
        closeEditor();
        openEditor();
    }

    // Closed with its notifications still pending: they must find nothing.
    closeEditor();
    editor.reset (static_cast<TimeCodeGeneratorAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    editor->setTcOffset (1, 0, 0, 0);
    closeEditor();
    runMessageLoop (50);

    EXPECT_EQ (savedState(), before);
    EXPECT_EQ (processor.offsetval, 1234);
}

// Pictures of the window for people to look at: everything off; all outputs on with the
// transport running; the offset on with the saved device missing.
TEST_F (EditorRefresh, SnapshotsOfThreeStates)
{
    const juce::File directory (MIRELKA_SNAPSHOT_DIR);
    directory.createDirectory();

    const auto write = [this, &directory] (const char* name)
    {
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        auto file = directory.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    };

    EXPECT_TRUE (write ("editor-off.png"));

    for (auto* toggle : { &A::ltc (*editor), &A::mtc (*editor), &A::mmc (*editor), &A::artNet (*editor) })
        click (*toggle);

    enter (A::address (*editor), "127.0.0.14"); // this test's own receiver address
    type (A::delay (*editor), "12");

    processor.currentFrame = 90061;
    processor.setPlayConfigDetails (0, 2, 48000.0, 480);
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;

    struct Playing final : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            info.setTimeInSamples (3602 * 48000);
            info.setTimeInSeconds (3602.0);
            return info;
        }
    } playing;

    processor.setPlayHead (&playing);
    processor.processBlock (buffer, midi);
    A::tick (*editor);
    EXPECT_EQ (A::timecode (*editor).findColour (juce::Label::textColourId), juce::Colours::lightgreen);
    EXPECT_TRUE (write ("editor-running.png"));

    // The transport stops, and with it the clock and the Art-Net packets.
    struct Stopped final : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return PositionInfo {}; }
    } stopped;

    processor.setPlayHead (&stopped);
    processor.processBlock (buffer, midi);
    processor.setPlayHead (nullptr);
    EXPECT_FALSE (processor.clock->isRunning());

    closeEditor();
    processor.ltcenabled = false;
    processor.offsetenabled = true;
    processor.offsetval = 3723160;
    processor.midistring = "Desk 2";
    openEditor();
    processor.stateRestored = true;
    A::tick (*editor);
    runMessageLoop (20);
    EXPECT_EQ (A::midiOutputs (*editor).getText(), "[Desk 2]");
    EXPECT_TRUE (write ("editor-offset-missing-device.png"));
}
