// What the window's tests share: hands that act on controls as a user does, eyes on the
// controls inside the window's parts, and fixtures that build a part, or the whole window,
// around a processor with MIDI destinations in memory.
#pragma once

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "reader/ReaderEditor.h"
#include "support/InMemoryMidiDestinations.h"

#include <gtest/gtest.h>

/** The controls of the window's parts, for the tests' hands and eyes. */
class EditorTestAccess
{
public:
    using Editor = TimeCodeGeneratorAudioProcessorEditor;

    static DelayPanel& delay (Editor& e) { return e.delay; }
    static OutputsPanel& outputs (Editor& e) { return e.outputs; }
    static TimecodeDisplayPanel& display (Editor& e) { return e.timecodeDisplay; }
    static FrameRatePanel& rates (Editor& e) { return e.frameRates; }
    static MidiControlAndOffsetPanel& controlAndOffset (Editor& e) { return e.controlAndOffset; }
    static MoreSettingsPanel& moreSettings (Editor& e) { return e.moreSettings; }
    static MirelkaTextButton& viewButton (Editor& e) { return e.viewButton; }
    static juce::Label& logoCorner (Editor& e) { return e.logoCorner; }

    static MirelkaTextButton& still (MoreSettingsPanel& p) { return *p.stillButton; }
    static juce::Label& startTime (MoreSettingsPanel& p) { return p.startTimeField; }
    static MirelkaTextButton& test (MoreSettingsPanel& p) { return p.testButton; }
    static juce::Label& testCaption (MoreSettingsPanel& p) { return *p.testCaption; }
    static juce::Label& userBits (MoreSettingsPanel& p) { return p.userBitsField; }
    static juce::Label& ltcLevel (MoreSettingsPanel& p) { return p.ltcSignal->levelField; }
    static juce::ComboBox& ltcChannel (MoreSettingsPanel& p) { return p.ltcSignal->channelBox; }
    static MirelkaTextButton& riseTime (MoreSettingsPanel& p) { return p.ltcSignal->riseTimeButton; }

    static juce::Label& delayField (DelayPanel& p) { return p.delayField; }
    static juce::Label& delayCaption (DelayPanel& p) { return p.caption; }

    static MirelkaTextButton& ltc (OutputsPanel& p) { return p.ltcButton; }
    static MirelkaTextButton& mtc (OutputsPanel& p) { return p.mtcButton; }
    static MirelkaTextButton& mmc (OutputsPanel& p) { return p.mmcButton; }
    static MirelkaTextButton& artNet (OutputsPanel& p) { return p.artNetButton; }
    static juce::ComboBox& midiOutputs (OutputsPanel& p) { return p.midiOutputBox; }
    static juce::Label& address (OutputsPanel& p) { return p.artNetAddressLabel; }
    static juce::Label& streamId (OutputsPanel& p) { return p.streamIdLabel; }

    static juce::Label& timecode (TimecodeDisplayPanel& p) { return p.timecodeLabel; }
    static juce::Label& unit (TimecodeDisplayPanel& p) { return p.unitLabel; }
    static juce::Button& clockMode (TimecodeDisplayPanel& p) { return p.clockModeButton; }
    static juce::Label& hostClock (TimecodeDisplayPanel& p) { return p.hostClockLabel; }
    static juce::Label& hostClockCaption (TimecodeDisplayPanel& p) { return p.hostClockCaption; }

    static std::array<MirelkaTextButton*, 6> rateButtons (FrameRatePanel& p)
    {
        auto& b = p.rateButtons;
        return { &b[0], &b[1], &b[2], &b[3], &b[4], &b[5] };
    }

    static MirelkaTextButton& project (FrameRatePanel& p) { return p.projectButton; }

    using ReaderEditor = TimecodeReaderAudioProcessorEditor;

    static OutputsPanel& outputs (ReaderEditor& e) { return e.outputs; }
    static ReaderDisplayPanel& display (ReaderEditor& e) { return e.display; }
    static ReaderSettingsPanel& moreSettings (ReaderEditor& e) { return e.moreSettings; }
    static MirelkaTextButton& viewButton (ReaderEditor& e) { return e.viewButton; }
    static juce::Label& timecode (ReaderDisplayPanel& p) { return p.timecodeLabel; }
    static juce::Label& state (ReaderDisplayPanel& p) { return p.stateLabel; }
    static juce::Label& level (ReaderDisplayPanel& p) { return p.levelLabel; }
    static juce::Label& freewheel (ReaderSettingsPanel& p) { return p.freewheelField; }
    static MirelkaTextButton& jam (ReaderSettingsPanel& p) { return *p.jamButton; }
    static MirelkaTextButton& backup (ReaderSettingsPanel& p) { return p.backupButton; }
    static juce::Label& failover (ReaderSettingsPanel& p) { return p.failoverField; }
    static ReaderInputsPanel& inputs (ReaderEditor& e) { return e.inputs; }
    static BackupSettingsPanel& backupSettings (ReaderEditor& e) { return e.backupSettings; }
    static MirelkaTextButton& returnToMain (BackupSettingsPanel& p) { return *p.returnButton; }
    static MirelkaTextButton& jumpToFarBackup (BackupSettingsPanel& p) { return *p.jumpButton; }

    /** One input's line: its name, its timecode and its state. */
    struct InputLine
    {
        juce::Label& name;
        juce::Label& timecode;
        juce::Label& state;
    };

    static InputLine inputLine (ReaderInputsPanel& p, mirelka::LtcSource input)
    {
        auto& line = p.lines[mirelka::LtcSources::indexOf (input)];
        return { line.name, line.timecode, line.state };
    }

    static juce::ComboBox& midiControl (MidiControlAndOffsetPanel& p) { return p.midiControlBox; }
    static MirelkaTextButton& offset (MidiControlAndOffsetPanel& p) { return p.offsetButton; }
    static juce::Label& separator (MidiControlAndOffsetPanel& p) { return p.offsetSeparatorLabel; }
    static std::array<juce::Label*, 4> offsetFields (MidiControlAndOffsetPanel& p) { return p.offsetFields(); }
};

namespace EditorTesting
{
using A = EditorTestAccess;

inline const juce::Colour dark (0xff282828), grey (0xff969696), areaOff (0xff464646), areaOn (0xff90ee90);
inline const juce::Colour problem (0xffc0392b);

inline void runMessageLoop (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Clicks as the mouse does: the toggle flips, then the listeners hear of it. */
inline void click (juce::Button& button)
{
    button.triggerClick();
    runMessageLoop (20);
}

/** Opens a field, types or pastes the text through its input filter, and commits it. */
inline void enter (juce::Label& field, const juce::String& text)
{
    field.showEditor();
    auto* editor = field.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->selectAll();
    editor->insertTextAtCaret (text);
    field.hideEditor (false);
}

/** Types one character at a time, as a keyboard does. */
inline void type (juce::Label& field, const juce::String& text)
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

inline juce::StringArray fieldTexts (MidiControlAndOffsetPanel& panel)
{
    juce::StringArray texts;

    for (auto* field : A::offsetFields (panel))
        texts.add (field->getText());

    return texts;
}

inline juce::Colour pixelAt (juce::Component& component, int x, int y)
{
    return component.createComponentSnapshot (component.getLocalBounds()).getPixelAt (x, y);
}

/** Compares a window pixel for pixel with the picture of this name stored beside the
    tests, and writes the picture taken into the build tree, for people to look at.

    MIRELKA_UPDATE_SNAPSHOTS=1 (scripts/update-pictures.sh) stores the pictures taken as the
    new references instead, and marks the test skipped: nothing was compared.
*/
inline void expectSnapshotAsStored (juce::Component& window, const char* name)
{
    const auto writePng = [] (const juce::Image& image, const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    };

    const auto taken = window.createComponentSnapshot (window.getLocalBounds());
    const auto fileName = juce::String (name) + ".png";
    ASSERT_TRUE (writePng (taken, juce::File (MIRELKA_SNAPSHOT_DIR).getChildFile (fileName)));

    const auto reference = juce::File (MIRELKA_REFERENCE_SNAPSHOT_DIR).getChildFile (fileName);

    if (juce::SystemStats::getEnvironmentVariable ("MIRELKA_UPDATE_SNAPSHOTS", {}) == "1")
    {
        ASSERT_TRUE (writePng (taken, reference));
        GTEST_SKIP() << name << " stored as the new reference, not compared";
    }

    const auto stored = juce::PNGImageFormat::loadFrom (reference);
    ASSERT_TRUE (stored.isValid()) << reference.getFullPathName();
    ASSERT_EQ (stored.getBounds(), taken.getBounds()) << name;

    int differing = 0;
    juce::Point<int> first;

    for (int y = 0; y < taken.getHeight(); ++y)
        for (int x = 0; x < taken.getWidth(); ++x)
            if (taken.getPixelAt (x, y).getARGB() != stored.getPixelAt (x, y).getARGB() && differing++ == 0)
                first = { x, y };

    EXPECT_EQ (differing, 0) << name << ": pixels differ from the stored picture, the first at " << first.toString()
                             << "; the picture taken is in " << MIRELKA_SNAPSHOT_DIR;
}

/** A processor whose state another instance saved, as a host restores a project. */
inline void restore (TimeCodeGeneratorAudioProcessor& processor, TimeCodeGeneratorAudioProcessor& saved)
{
    juce::MemoryBlock state;
    saved.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
}

/** One part of the window alone, built around a processor, as wide as the window and
    drawn in the window's look.
*/
template <typename Panel>
struct PanelFixture : ::testing::Test
{
    std::shared_ptr<InMemoryMidiDestinations> destinations = std::make_shared<InMemoryMidiDestinations>();
    TimeCodeGeneratorAudioProcessor processor { destinations };
    IosLookAndFeel lookAndFeel;
    Panel panel { processor };

    void SetUp() override
    {
        panel.setLookAndFeel (&lookAndFeel);
        panel.setBounds (0, 0, 350, 120);
        runMessageLoop (20); // the construction-time notifications
    }

    void TearDown() override { panel.setLookAndFeel (nullptr); }
};

/** The whole window around a processor, opened and closed as a host does. */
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
} // namespace EditorTesting
