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
            stillButton);

    showSettings();
}

void MoreSettingsPanel::addRow (const juce::String& captionText, const juce::String& tooltip, juce::Component& control)
{
    auto& caption = *captions.emplace_back (std::make_unique<juce::Label>());
    caption.setText (captionText, juce::dontSendNotification);
    caption.setFont (juce::Font (13.0f));
    caption.setColour (juce::Label::textColourId, EditorStyle::grey);
    caption.setTooltip (tooltip);
    addAndMakeVisible (caption);

    controls.push_back (&control);
    addAndMakeVisible (control);
}

void MoreSettingsPanel::resized()
{
    for (std::size_t row = 0; row < controls.size(); ++row)
    {
        const auto y = (int) row * rowHeight;
        captions[row]->setBounds (EditorStyle::fromCentre (*this, -104), y, 136, rowHeight - 1);
        controls[row]->setBounds (EditorStyle::fromCentre (*this, 34), y, 66, rowHeight - 1);
    }
}

void MoreSettingsPanel::showSettings()
{
    stillButton.setToggleState (audioProcessor.still, juce::dontSendNotification);
}
