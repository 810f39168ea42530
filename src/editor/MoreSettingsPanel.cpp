#include "MoreSettingsPanel.h"

#include "../core/StartTime.h"
#include "../core/UserBits.h"
#include "../processor/PluginProcessor.h"
#include "EditorStyle.h"

namespace
{
const juce::String testTooltip ("Runs the enabled outputs from this start time at the rate in use, without the transport: MTC and Art-Net at once, LTC with the host's next audio block. Pressed again, or when the host plays, it ends");
const juce::String startTimeTooltip ("Where a test run starts: hours:minutes:seconds:frames");
const juce::String userBitsTooltip ("What every LTC frame's user bits carry, and MTC after each full frame: eight hex digits, a date with its time zone (2026-12-13 +01:00), or nothing for none. Art-Net carries no user bits");
const juce::String ltcWaitTooltip ("LTC waits for the host, which passes no audio block while its transport stands; MTC and Art-Net run");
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
        testCaption->setText (ltcWaits ? "Test run\nLTC waits" : "Test run", juce::dontSendNotification);
        testCaption->setColour (juce::Label::textColourId, ltcWaits ? EditorStyle::problem : EditorStyle::grey);
        testCaption->setTooltip (ltcWaits ? ltcWaitTooltip : testTooltip);
    }

    showRefusal (startTimeField, startTimeRefusal, startTimeTooltip);
}
