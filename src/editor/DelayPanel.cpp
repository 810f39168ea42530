#include "DelayPanel.h"

#include "../core/window/EditorText.h"
#include "EditorStyle.h"

DelayPanel::DelayPanel (EditedPlugin& pluginToEdit)
    : plugin (pluginToEdit)
    , mtcArtnetDelayMs (pluginToEdit.outputSettings().mtcArtnetDelayMs)
{
    caption.setText ("MTC & Art-Net delay", juce::dontSendNotification);
    caption.setFont (juce::Font (13.0f));
    caption.setColour (juce::Label::textColourId, EditorStyle::grey);
    caption.setTooltip ("MTC and Art-Net leave this much later than the host position: set the output latency the host reports, to send them with the audio");
    addAndMakeVisible (caption);

    delayField.setFont (juce::Font (13.0f));
    delayField.setJustificationType (juce::Justification::centredRight);
    delayField.setEditable (true, false, false);
    EditorStyle::setEditingColours (delayField);
    delayField.setColour (juce::Label::textColourId, EditorStyle::grey);
    delayField.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    delayField.setTooltip (caption.getTooltip());
    delayField.onEditorShow = [this]
    {
        if (auto* editor = delayField.getCurrentTextEditor())
        {
            editor->setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (5, "-0123456789"), true);
            editor->setJustification (juce::Justification::centredRight);
            editor->setText (juce::String (mtcArtnetDelayMs.get()), false);
            editor->selectAll();
        }
    };
    delayField.onTextChange = [this]
    { delayCommitted(); };
    addAndMakeVisible (delayField);

    showSettings();
}

void DelayPanel::resized()
{
    caption.setBounds (EditorStyle::fromCentre (*this, -124), 0, 150, 20);
    delayField.setBounds (EditorStyle::fromCentre (*this, 30), 0, 94, 20);
}

void DelayPanel::showSettings()
{
    delayField.setText (mirelka::EditorText::delayText (mtcArtnetDelayMs.get()), juce::dontSendNotification);
}

void DelayPanel::delayCommitted()
{
    if (const auto delay = mirelka::EditorText::parseDelay (delayField.getText().toStdString()))
        plugin.change (mtcArtnetDelayMs, *delay);

    showSettings();
}
