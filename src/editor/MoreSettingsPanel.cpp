#include "MoreSettingsPanel.h"

#include "../core/LtcSignal.h"
#include "../core/StartTime.h"
#include "../core/UserBits.h"
#include "../processor/PluginProcessor.h"
#include "../style/IosLookAndFeel.h"
#include "EditorStyle.h"

namespace
{
const juce::String testTooltip ("Runs the enabled outputs from this start time at the rate in use, without the transport: MTC and Art-Net at once, LTC with the host's next audio block. Pressed again, or when the host plays, it ends");
const juce::String startTimeTooltip ("Where a test run starts: hours:minutes:seconds:frames");
const juce::String userBitsTooltip ("What every LTC frame's user bits carry, and MTC after each full frame: eight hex digits, a date with its time zone (2026-12-13 +01:00), or nothing for none. Art-Net carries no user bits");
const juce::String ltcLevelTooltip ("The LTC's peak, from -40 to 0 dBFS; most receivers read it best between -20 and -6");
const juce::String ltcWaitTooltip ("The test run is on, but its LTC waits for the host, which passes no audio block while its transport stands; MTC and Art-Net run");
} // namespace

MoreSettingsPanel::MoreSettingsPanel (TimeCodeGeneratorAudioProcessor& processorToEdit)
    : audioProcessor (processorToEdit)
{
    EditorStyle::setUpToggle (stillButton, "Still", 0);
    stillButton.onClick = [this]
    { audioProcessor.change (&Settings::still, stillButton.getToggleState()); };
    addRow ("Timecode while stopped",
            "While the transport stands, LTC repeats the frame at its position, Art-Net sends it every frame, and MTC sends one full frame for each new position",
            { &stillButton });

    setUpField (startTimeField, "0123456789:;.", 11, [this]
                { return juce::String (mirelka::startTimeText (audioProcessor.getSettings().testStart.get())); });
    startTimeField.onTextChange = [this]
    { startTimeTyped(); };

    EditorStyle::setUpToggle (testButton, "Test", 0);
    testButton.onClick = [this]
    {
        if (testButton.getToggleState())
            audioProcessor.startTest();
        else
            audioProcessor.endTest();
    };
    addRow ("Test run", testTooltip, { &startTimeField, &testButton });
    testCaption = rows.back().caption.get();

    setUpField (userBitsField, "0123456789abcdefABCDEF-+: ", 17, [this]
                { return audioProcessor.getSettings().userBits.get(); });
    userBitsField.onTextChange = [this]
    { userBitsTyped(); };
    addRow ("User bits", userBitsTooltip, { { &userBitsField, 2 } });

    setUpField (ltcLevelField, "0123456789.,-+ dBFSbfs", 12, [this]
                { return juce::String (mirelka::LtcLevel::storedText (audioProcessor.getSettings().ltcLevel.get())); });
    ltcLevelField.onTextChange = [this]
    { ltcLevelTyped(); };
    addRow ("LTC level", ltcLevelTooltip, { { &ltcLevelField, 2 } });

    // Item ids are the stored choice plus one: a combo box's ids start at 1.
    ltcChannelBox.addItem ("Left", (int) mirelka::LtcChannel::left + 1);
    ltcChannelBox.addItem ("Right", (int) mirelka::LtcChannel::right + 1);
    ltcChannelBox.addItem ("Both", (int) mirelka::LtcChannel::both + 1);
    ltcChannelBox.onChange = [this]
    { audioProcessor.change (&Settings::ltcChannel, ltcChannelBox.getSelectedId() - 1); };
    addRow ("LTC channel", "The output channel that carries the LTC on a stereo track; a mono track carries it on its one channel. The other channel stays silent", { &ltcChannelBox });

    EditorStyle::setUpToggle (riseTimeButton, juce::String::fromUTF8 ("40 \xc2\xb5s"), 0);
    riseTimeButton.onClick = [this]
    { audioProcessor.change (&Settings::smpteRiseTime, riseTimeButton.getToggleState()); };
    addRow ("SMPTE rise time",
            "LTC's edges rise in 40 microseconds, as SMPTE asks, so that a converter or the interface's output filter passes them without ringing. Off, they are square",
            { &riseTimeButton });

    showSettings();
}

void MoreSettingsPanel::setUpField (juce::Label& field, const juce::String& allowedCharacters, int maximumLength, std::function<juce::String()> textToEdit)
{
    field.setFont (juce::Font (13.0f));
    field.setJustificationType (juce::Justification::centred);
    field.setEditable (true, false, false);
    EditorStyle::setEditingColours (field);
    field.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    field.onEditorShow = [&field, allowedCharacters, maximumLength, textToEdit]
    {
        if (auto* editor = field.getCurrentTextEditor())
        {
            editor->setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (maximumLength, allowedCharacters), true);
            editor->setJustification (juce::Justification::centred);
            editor->setText (textToEdit(), false);
            editor->selectAll();
        }
    };
}

void MoreSettingsPanel::showRefusal (juce::Label& field, const juce::String& refusal, const juce::String& tooltip)
{
    field.setColour (juce::Label::textColourId, refusal.isEmpty() ? EditorStyle::grey : EditorStyle::problem);
    field.setTooltip (refusal.isEmpty() ? tooltip : refusal);
}

void MoreSettingsPanel::addRow (const juce::String& captionText, const juce::String& tooltip, std::initializer_list<Cell> cells)
{
    auto& row = rows.emplace_back (Row { std::make_unique<juce::Label>(), cells });
    row.caption->setText (captionText, juce::dontSendNotification);
    row.caption->setFont (juce::Font (13.0f));
    row.caption->setColour (juce::Label::textColourId, EditorStyle::grey);
    row.caption->setTooltip (tooltip);
    addAndMakeVisible (*row.caption);

    for (const auto& cell : cells)
        addAndMakeVisible (cell.control);
}

void MoreSettingsPanel::paint (juce::Graphics& g)
{
    // The box draws its text only: it sits on a button's area, so that it reads as one.
    g.setColour (EditorStyle::areaOff);
    g.fillRoundedRectangle (ltcChannelBox.getBounds().toFloat(), IosLookAndFeel::cornerSize);
}

void MoreSettingsPanel::resized()
{
    // Cells of the rate buttons' grid: 66 wide, the last ending 100 right of the centre.
    constexpr int cellWidth = 66, cellStep = 67, lastCellRight = 100, captionLeft = -104;

    for (std::size_t index = 0; index < rows.size(); ++index)
    {
        const auto& row = rows[index];
        const auto y = (int) index * rowHeight;
        auto cellsUsed = 0;

        for (const auto& cell : row.cells)
            cellsUsed += cell.span;

        const auto firstCell = lastCellRight - cellWidth - cellStep * (cellsUsed - 1);
        auto left = firstCell;

        for (const auto& cell : row.cells)
        {
            cell.control->setBounds (EditorStyle::fromCentre (*this, left), y, cellWidth + cellStep * (cell.span - 1), rowHeight - 1);
            left += cellStep * cell.span;
        }

        row.caption->setBounds (EditorStyle::fromCentre (*this, captionLeft), y, firstCell - captionLeft - 2, rowHeight - 1);
    }
}

void MoreSettingsPanel::refresh()
{
    showTestState();
}

void MoreSettingsPanel::showSettings()
{
    stillButton.setToggleState (audioProcessor.getSettings().still.get(), juce::dontSendNotification);
    startTimeField.setText (mirelka::startTimeText (audioProcessor.getSettings().testStart.get()), juce::dontSendNotification);
    showUserBits();
    showLtcLevel();
    ltcChannelBox.setSelectedId ((int) mirelka::ltcChannelOf (audioProcessor.getSettings().ltcChannel.get()) + 1, juce::dontSendNotification);
    riseTimeButton.setToggleState (audioProcessor.getSettings().smpteRiseTime.get(), juce::dontSendNotification);
    showTestState();
}

void MoreSettingsPanel::startTimeTyped()
{
    const auto reading = mirelka::readStartTime (startTimeField.getText().toStdString(), audioProcessor.getFrameRateInUse().index);

    if (reading.time.has_value())
        audioProcessor.change (&Settings::testStart, *reading.time);

    startTimeRefusal = reading.refusal;
    startTimeField.setText (mirelka::startTimeText (audioProcessor.getSettings().testStart.get()), juce::dontSendNotification);
    showTestState();
}

void MoreSettingsPanel::userBitsTyped()
{
    const auto reading = mirelka::readUserBits (userBitsField.getText().toStdString());
    userBitsRefusal = reading.refusal;

    if (reading.taken)
        audioProcessor.change (&Settings::userBits, juce::String (reading.text));

    showUserBits();
}

void MoreSettingsPanel::showUserBits()
{
    const auto text = audioProcessor.getSettings().userBits.get();
    userBitsField.setText (text.isEmpty() ? "None" : text, juce::dontSendNotification);
    showRefusal (userBitsField, userBitsRefusal, userBitsTooltip);
}

void MoreSettingsPanel::ltcLevelTyped()
{
    const auto reading = mirelka::LtcLevel::read (ltcLevelField.getText().toStdString());
    ltcLevelRefusal = reading.refusal;

    if (reading.dbfs.has_value())
        audioProcessor.change (&Settings::ltcLevel, *reading.dbfs);

    showLtcLevel();
}

void MoreSettingsPanel::showLtcLevel()
{
    ltcLevelField.setText (mirelka::LtcLevel::displayText (audioProcessor.getSettings().ltcLevel.get()), juce::dontSendNotification);
    showRefusal (ltcLevelField, ltcLevelRefusal, ltcLevelTooltip);
}

void MoreSettingsPanel::showTestState()
{
    const auto on = audioProcessor.isTestRunning();
    const auto ltcWaits = audioProcessor.ltcWaitsForHost();

    if (on != testShownOn)
    {
        testShownOn = on;
        testButton.setToggleState (on, juce::dontSendNotification);
    }

    if (ltcWaits != ltcWaitShown)
    {
        ltcWaitShown = ltcWaits;
        testCaption->setText (ltcWaits ? "LTC waits" : "Test run", juce::dontSendNotification);
        testCaption->setColour (juce::Label::textColourId, ltcWaits ? EditorStyle::problem : EditorStyle::grey);
        testCaption->setTooltip (ltcWaits ? ltcWaitTooltip : testTooltip);
    }

    showRefusal (startTimeField, startTimeRefusal, startTimeTooltip);
}
