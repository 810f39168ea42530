#include "MoreSettingsPanel.h"

#include "../core/StartTime.h"
#include "../processor/PluginProcessor.h"
#include "EditorStyle.h"

namespace
{
const juce::String testTooltip ("Runs the enabled outputs from this start time at the rate in use, without the transport: MTC and Art-Net at once, LTC with the host's next audio block. Pressed again, or when the host plays, it ends");
const juce::String ltcWaitTooltip ("LTC waits for the host, which passes no audio block while its transport stands; MTC and Art-Net run");
} // namespace

MoreSettingsPanel::MoreSettingsPanel (TimeCodeGeneratorAudioProcessor& processorToEdit)
    : audioProcessor (processorToEdit)
{
    EditorStyle::setUpToggle (stillButton, "Still", 0);
    stillButton.onClick = [this]
    { audioProcessor.still = stillButton.getToggleState(); };
    addRow ("Timecode while stopped",
            "While the transport stands, LTC repeats the frame at its position, Art-Net sends it every frame, and MTC sends one full frame for each new position",
            { &stillButton });

    startTimeField.setFont (juce::Font (13.0f));
    startTimeField.setJustificationType (juce::Justification::centred);
    startTimeField.setEditable (true, false, false);
    EditorStyle::setEditingColours (startTimeField);
    startTimeField.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    startTimeField.onEditorShow = [this]
    {
        if (auto* editor = startTimeField.getCurrentTextEditor())
        {
            editor->setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (11, "0123456789:;."), true);
            editor->setJustification (juce::Justification::centred);
            editor->selectAll();
        }
    };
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

    showSettings();
}

void MoreSettingsPanel::addRow (const juce::String& captionText, const juce::String& tooltip, std::initializer_list<juce::Component*> controls)
{
    auto& row = rows.emplace_back (Row { std::make_unique<juce::Label>(), controls });
    row.caption->setText (captionText, juce::dontSendNotification);
    row.caption->setFont (juce::Font (13.0f));
    row.caption->setColour (juce::Label::textColourId, EditorStyle::grey);
    row.caption->setTooltip (tooltip);
    addAndMakeVisible (*row.caption);

    for (auto* control : controls)
        addAndMakeVisible (control);
}

void MoreSettingsPanel::resized()
{
    // Cells of the rate buttons' grid: 66 wide, the last ending 100 right of the centre.
    constexpr int cellWidth = 66, cellStep = 67, lastCellRight = 100, captionLeft = -104;

    for (std::size_t index = 0; index < rows.size(); ++index)
    {
        const auto& row = rows[index];
        const auto y = (int) index * rowHeight;
        const auto firstCell = lastCellRight - cellWidth - cellStep * ((int) row.controls.size() - 1);

        for (std::size_t cell = 0; cell < row.controls.size(); ++cell)
            row.controls[cell]->setBounds (EditorStyle::fromCentre (*this, firstCell + cellStep * (int) cell), y, cellWidth, rowHeight - 1);

        row.caption->setBounds (EditorStyle::fromCentre (*this, captionLeft), y, firstCell - captionLeft - 2, rowHeight - 1);
    }
}

void MoreSettingsPanel::refresh()
{
    showTestState();
}

void MoreSettingsPanel::showSettings()
{
    stillButton.setToggleState (audioProcessor.still, juce::dontSendNotification);
    startTimeField.setText (mirelka::startTimeText (audioProcessor.testStart), juce::dontSendNotification);
    showTestState();
}

void MoreSettingsPanel::startTimeTyped()
{
    const auto reading = mirelka::readStartTime (startTimeField.getText().toStdString(), audioProcessor.getFrameRateInUse().index);

    if (reading.time.has_value())
        audioProcessor.testStart = *reading.time;

    startTimeRefusal = reading.refusal;
    startTimeField.setText (mirelka::startTimeText (audioProcessor.testStart), juce::dontSendNotification);
    showTestState();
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

    startTimeField.setColour (juce::Label::textColourId, startTimeRefusal.isEmpty() ? EditorStyle::grey : EditorStyle::problem);
    startTimeField.setTooltip (startTimeRefusal.isEmpty() ? "Where a test run starts: hours:minutes:seconds:frames" : startTimeRefusal);
}
