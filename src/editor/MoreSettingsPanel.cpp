#include "MoreSettingsPanel.h"

#include "../processor/PluginProcessor.h"
#include "EditorStyle.h"

MoreSettingsPanel::MoreSettingsPanel (TimeCodeGeneratorAudioProcessor& processorToEdit)
    : audioProcessor (processorToEdit)
{
    EditorStyle::setUpToggle (stillButton, "Still", 0);
    stillButton.onClick = [this]
    { audioProcessor.still = stillButton.getToggleState(); };
    addRow ("Timecode while stopped",
            "While the transport stands, LTC repeats the frame at its position, Art-Net sends it every frame, and MTC sends one full frame for each new position",
            { &stillButton });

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

void MoreSettingsPanel::showSettings()
{
    stillButton.setToggleState (audioProcessor.still, juce::dontSendNotification);
}
