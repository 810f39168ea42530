// The reader's window: what is read in each state, in words, colours and pictures; the
// outputs without MMC; the freewheel, Jam and backup LTC rows; each input with a backup.
#include "EditorTestSupport.h"
#include "support/LtcTransport.h"

using namespace EditorTesting;

namespace
{
/** The freewheel's and Jam's colour, as the window shows it. */
const juce::Colour amber { 0xffffbf40 };

class EditorReader : public ::testing::Test
{
protected:
    std::shared_ptr<InMemoryMidiDestinations> destinations = std::make_shared<InMemoryMidiDestinations>();
    TimecodeReaderAudioProcessor processor { destinations };
    std::unique_ptr<TimecodeReaderAudioProcessorEditor> editor = std::make_unique<TimecodeReaderAudioProcessorEditor> (processor);

    /** Plays LTC at 25 fps on the left channel for the seconds given from 01:00:00:00,
        then silence; the right channel carries the same LTC for its own seconds. The LTC
        starts three frames earlier, so that the turn of the second tells the rate.
    */
    void play (double ltcSeconds, double silentSeconds = 0.0, double rightSeconds = 0.0)
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 480;
        const auto length = (std::size_t) ((ltcSeconds + silentSeconds + 0.12) * sampleRate);
        const auto right = mirelka::Transport { sampleRate, 1, 89997.0 }.render (length);
        auto left = right;
        std::fill (left.begin() + (std::ptrdiff_t) ((ltcSeconds + 0.12) * sampleRate), left.end(), 0.0f);
        const auto rightEnd = rightSeconds > 0.0 ? (std::size_t) ((rightSeconds + 0.12) * sampleRate) : 0;
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);

        for (std::size_t done = 0; done + blockSize <= length; done += blockSize)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            buffer.clear();
            buffer.copyFrom (0, 0, left.data() + done, blockSize);

            if (done + blockSize <= rightEnd)
                buffer.copyFrom (1, 0, right.data() + done, blockSize);

            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }

        editor->refresh();
    }

    juce::Label& timecode() { return A::timecode (A::display (*editor)); }
    juce::Colour timecodeColour() { return timecode().findColour (juce::Label::textColourId); }
};
} // namespace

// Nothing read: grey "No LTC"; locked: the timecode in green with the rate; once the input
// stops, amber while the freewheel runs, then "No LTC" again, or amber with Jam.
TEST_F (EditorReader, ShowsWhatIsReadInEachState)
{
    EXPECT_EQ (timecode().getText(), "No LTC");
    EXPECT_EQ (timecodeColour(), grey);
    EXPECT_EQ (A::level (A::display (*editor)).getText(), "Silent");

    play (1.0);
    EXPECT_EQ (timecode().getText(), "01:00:00.24");
    EXPECT_EQ (timecodeColour(), areaOn);
    EXPECT_EQ (A::state (A::display (*editor)).getText(), "25 FPS  Locked");
    EXPECT_EQ (A::level (A::display (*editor)).getText(), "-3.1 dBFS");

    play (0.2, 0.2);
    EXPECT_EQ (A::state (A::display (*editor)).getText(), "25 FPS  Freewheel");
    EXPECT_EQ (timecodeColour(), amber);

    play (0.2, 1.0);
    EXPECT_EQ (timecode().getText(), "No LTC");

    click (A::jam (A::moreSettings (*editor)));
    EXPECT_TRUE (processor.getSettings().jam.get());
    play (0.2, 1.0);
    EXPECT_EQ (A::state (A::display (*editor)).getText(), "25 FPS  Jam");
    EXPECT_EQ (timecodeColour(), amber);
}

// Backup LTC: its switch, and the frames the main may miss within 1..30, shown with their
// unit. While it is on and the right channel reads nothing, the state reads in the alarm's
// colour; off, in grey again.
TEST_F (EditorReader, BackupLtc)
{
    auto& panel = A::moreSettings (*editor);
    auto& field = A::failover (panel);
    EXPECT_EQ (field.getText(), "2 frames");

    for (const auto& [typed, frames] : { std::pair { "5", 5 }, std::pair { "45", 30 }, std::pair { "0", 1 } })
    {
        enter (field, typed);
        EXPECT_EQ (processor.getSettings().failoverFrames.get(), frames) << typed;
        EXPECT_EQ (field.getText(), juce::String (frames) + " frames") << typed;
    }

    const auto stateColour = [this]
    { return A::state (A::display (*editor)).findColour (juce::Label::textColourId); };

    click (A::backup (panel));
    EXPECT_TRUE (processor.getSettings().backupLtc.get());
    play (1.0);
    EXPECT_EQ (A::state (A::display (*editor)).getText(), "25 FPS  Locked");
    EXPECT_EQ (stateColour(), problem);

    click (A::backup (panel));
    EXPECT_FALSE (processor.getSettings().backupLtc.get());
    play (1.0);
    EXPECT_EQ (stateColour(), grey);
}

// With a backup LTC each input has a line of its own: the main locked and in use, the
// backup silent in the alarm's colour; once the main drops out, the backup feeds the
// outputs and its name turns white while the main's line reads "No LTC" in red. Without a
// backup no line shows; the second view puts the backup's further rows in their place.
TEST_F (EditorReader, EachInputOnItsOwnLine)
{
    auto& inputs = A::inputs (*editor);
    const auto main = A::inputLine (inputs, mirelka::LtcSource::main);
    const auto backup = A::inputLine (inputs, mirelka::LtcSource::backup);
    const auto colour = [] (const juce::Label& label)
    { return label.findColour (juce::Label::textColourId); };
    EXPECT_FALSE (main.name.isVisible());

    processor.change (&ReaderSettings::backupLtc, true);
    play (1.0);
    ASSERT_TRUE (main.name.isVisible());
    EXPECT_EQ (main.name.getText(), "Main");
    EXPECT_EQ (main.timecode.getText(), "01:00:00.24");
    EXPECT_EQ (main.state.getText(), "Locked");
    EXPECT_EQ (colour (main.state), areaOn);
    EXPECT_EQ (colour (main.name), juce::Colours::white);
    EXPECT_EQ (backup.name.getText(), "Backup");
    EXPECT_EQ (backup.timecode.getText(), "--:--:--.--");
    EXPECT_EQ (backup.state.getText(), "No LTC");
    EXPECT_EQ (colour (backup.state), problem);
    EXPECT_EQ (colour (backup.name), grey);

    // The main stops after a second; the backup runs on for another.
    play (1.0, 1.0, 2.0);
    EXPECT_EQ (A::state (A::display (*editor)).getText(), "25 FPS  Locked  Backup");
    EXPECT_EQ (backup.timecode.getText(), "01:00:01.24");
    EXPECT_EQ (backup.state.getText(), "Locked");
    EXPECT_EQ (colour (backup.name), juce::Colours::white);
    EXPECT_EQ (main.state.getText(), "No LTC");
    EXPECT_EQ (colour (main.state), problem);
    EXPECT_EQ (colour (main.name), grey);

    auto& rows = A::backupSettings (*editor);
    EXPECT_FALSE (rows.isVisible());
    click (A::viewButton (*editor));
    EXPECT_TRUE (rows.isVisible());
    EXPECT_FALSE (inputs.isVisible());

    for (auto* button : { &A::returnToMain (rows), &A::jumpToFarBackup (rows) })
        click (*button);

    EXPECT_FALSE (processor.getSettings().returnToMain.get());
    EXPECT_TRUE (processor.getSettings().jumpToFarBackup.get());
    EXPECT_FALSE (A::returnToMain (rows).getToggleState());
    EXPECT_TRUE (A::jumpToFarBackup (rows).getToggleState());

    click (A::viewButton (*editor));
    EXPECT_TRUE (inputs.isVisible());
    processor.change (&ReaderSettings::backupLtc, false);
    editor->refresh();
    EXPECT_FALSE (main.name.isVisible());
}

// The outputs have no MMC: MTC takes its place. SMPTE there is the regenerated LTC.
TEST_F (EditorReader, OutputsWithoutMmc)
{
    auto& outputs = A::outputs (*editor);
    EXPECT_FALSE (A::mmc (outputs).isVisible());
    EXPECT_EQ (A::mtc (outputs).getRight(), A::midiOutputs (outputs).getX() - 1);

    click (A::ltc (outputs));
    EXPECT_TRUE (processor.getSettings().regenerate.get());
    click (A::mtc (outputs));
    EXPECT_TRUE (processor.getSettings().midienabled.get());
}

// The freewheel takes whole frames within 0..30, shown with their unit.
TEST_F (EditorReader, FreewheelFrames)
{
    auto& field = A::freewheel (A::moreSettings (*editor));
    EXPECT_EQ (field.getText(), "10 frames");

    for (const auto& [typed, frames] : { std::pair { "4", 4 }, std::pair { "45", 30 }, std::pair { "0", 0 }, std::pair { "", 0 } })
    {
        enter (field, typed);
        EXPECT_EQ (processor.getSettings().freewheelFrames.get(), frames) << typed;
        EXPECT_EQ (field.getText(), juce::String (frames) + " frames") << typed;
    }
}

TEST_F (EditorReader, Snapshots)
{
    for (int i = 0; i < 5; ++i)
        editor->refresh();

    expectSnapshotAsStored (*editor, "reader-no-ltc");

    play (1.0);
    expectSnapshotAsStored (*editor, "reader-locked");

    play (0.2, 0.2);
    expectSnapshotAsStored (*editor, "reader-freewheel");

    click (A::backup (A::moreSettings (*editor))); // as a user switches it on
    ASSERT_TRUE (processor.getSettings().backupLtc.get());
    play (1.0, 1.0, 2.0);
    expectSnapshotAsStored (*editor, "reader-backup");

    click (A::viewButton (*editor));
    expectSnapshotAsStored (*editor, "reader-settings");
}
