#include "MidiControlAndOffsetPanel.h"

#include "../core/timecode/Timecode.h"
#include "../processor/PluginProcessor.h"
#include "EditorStyle.h"
#include "OffsetInputFilter.h"

MidiControlAndOffsetPanel::MidiControlAndOffsetPanel (TimeCodeGeneratorAudioProcessor& processorToEdit)
    : audioProcessor (processorToEdit)
{
    // The control octave: "Disabled", then C-2 (octave 1) up to C8 (octave 11).
    midiControlBox.addItem ("Disabled", 1);

    for (int octave = 1; octave <= 11; ++octave)
        midiControlBox.addItem ("C" + juce::String (octave - 3), octave + 1);

    midiControlBox.onChange = [this]
    { midiControlChosen(); };
    addAndMakeVisible (midiControlBox);

    EditorStyle::setUpToggle (offsetButton, "Custom Offset", juce::Button::ConnectedOnRight | juce::Button::ConnectedOnTop);
    offsetButton.onClick = [this]
    {
        audioProcessor.change (&Settings::offsetenabled, offsetButton.getToggleState());
        showOffsetEnabled();
        repaint();
    };
    addAndMakeVisible (offsetButton);

    EditorStyle::setEditingColours (offsetSeparatorLabel);
    offsetSeparatorLabel.setText (":     :     .", juce::dontSendNotification);
    addAndMakeVisible (offsetSeparatorLabel);

    const auto pastedWhole = [this] (const mirelka::EditorText::PastedOffset& pasted)
    { setTcOffset (pasted.hours, pasted.minutes, pasted.seconds, pasted.frames); };

    for (std::size_t index = 0; index < offsetFields().size(); ++index)
    {
        auto* field = offsetFields()[index];
        addAndMakeVisible (*field);
        field->setEditable (true, false, false);
        EditorStyle::setEditingColours (*field);
        field->onTextChange = [this, field, index]
        { commitOffsetField (*field, (int) index); };
        field->onEditorShow = [field, pastedWhole]
        {
            if (auto* editor = field->getCurrentTextEditor())
                editor->setInputFilter (new OffsetInputFilter (true, -1, pastedWhole), true);
        };
    }

    showSettings();
}

std::array<juce::Label*, 4> MidiControlAndOffsetPanel::offsetFields()
{
    return { &offsetHoursLabel, &offsetMinutesLabel, &offsetSecondsLabel, &offsetSubLabel };
}

int MidiControlAndOffsetPanel::nominalRate() const
{
    return mirelka::nominalFps (audioProcessor.getFrameRateInUse().index);
}

//==============================================================================
void MidiControlAndOffsetPanel::paint (juce::Graphics& g)
{
    const auto at = [this] (double offset)
    { return EditorStyle::fromCentre (*this, offset); };

    const auto controlOn = audioProcessor.getSettings().midiControlStartVal.get() != 0;
    juce::Path controlArea;
    controlArea.addRectangle ((float) at (-100), 0.0f, 99.0f, 34.0f);
    controlArea.addRectangle ((float) at (0), 0.0f, 100.0f, 34.0f);
    g.setColour (controlOn ? EditorStyle::areaOn : EditorStyle::areaOff);
    g.fillPath (controlArea);
    g.setColour (EditorStyle::darkWhen (controlOn));
    g.drawText ("MIDI control", at (-100), 0, 99, 34, juce::Justification::centred, true);

    g.setColour (offsetButton.getToggleState() ? EditorStyle::areaOn : EditorStyle::areaOff);
    g.fillPath (EditorStyle::bottomRightRounded ({ (float) at (0), 35.0f, 100.0f, 34.0f }));
}

void MidiControlAndOffsetPanel::resized()
{
    const auto at = [this] (double offset)
    { return EditorStyle::fromCentre (*this, offset); };

    midiControlBox.setBounds (at (0), 0, 100, 35);
    offsetButton.setBounds (at (-100), 35, 99, 34);

    // Two-digit fields 24 pixels apart, the separators' text laid over the gaps.
    const auto x0 = at (-2);
    offsetHoursLabel.setBounds (x0, 45, 40, 15);
    offsetMinutesLabel.setBounds (x0 + 24, 45, 40, 15);
    offsetSecondsLabel.setBounds (x0 + 48, 45, 40, 15);
    offsetSubLabel.setBounds (x0 + 72, 45, 40, 15);
    offsetSeparatorLabel.setBounds (x0 + 18, 45, 100, 15);
}

void MidiControlAndOffsetPanel::refresh()
{
    if (audioProcessor.getSettings().offsetval.get() != lastOffsetShown)
        writeOffsetFields();
}

void MidiControlAndOffsetPanel::showSettings()
{
    midiControlBox.setSelectedId (midiControlBox.getItemId (juce::jlimit (0, 11, audioProcessor.getSettings().midiControlStartVal.get())), juce::sendNotificationAsync);
    showMidiControlState();
    offsetButton.setToggleState (audioProcessor.getSettings().offsetenabled.get(), juce::dontSendNotification);
    writeOffsetFields();
    showOffsetEnabled();
    repaint();
}

void MidiControlAndOffsetPanel::setDisplayMode (int mode)
{
    displayMode = mode;
    updateOffsetSubField();
}

void MidiControlAndOffsetPanel::frameRateChanged()
{
    updateOffsetSubField();
}

//==============================================================================
void MidiControlAndOffsetPanel::midiControlChosen()
{
    audioProcessor.change (&Settings::midiControlStartVal, midiControlBox.getSelectedItemIndex());
    showMidiControlState();
    repaint();
}

void MidiControlAndOffsetPanel::showMidiControlState()
{
    midiControlBox.setColour (juce::ComboBox::backgroundColourId, EditorStyle::darkWhen (audioProcessor.getSettings().midiControlStartVal.get() != 0));
}

void MidiControlAndOffsetPanel::showOffsetEnabled()
{
    const auto on = offsetButton.getToggleState();

    for (auto* field : offsetFields())
        field->setColour (juce::Label::textColourId, EditorStyle::darkWhen (on));

    offsetSeparatorLabel.setColour (juce::Label::textColourId, EditorStyle::darkWhen (on));

    if (onOffsetSwitched != nullptr)
        onOffsetSwitched (on);
}

void MidiControlAndOffsetPanel::commitOffsetField (juce::Label& field, int index)
{
    const auto parsed = mirelka::EditorText::parseOffsetField (field.getText().toStdString(), index, nominalRate(), displayMode);
    int* parts[] = { &offsetParts.hours, &offsetParts.minutes, &offsetParts.seconds, &offsetParts.sub };

    if (parsed.has_value())
    {
        *parts[index] = parsed->value;

        if (index == 3)
            offsetParts.millis = parsed->millis;
    }

    // A rejected entry shows the previous value again.
    field.setText (mirelka::EditorText::twoDigits (*parts[index]), juce::dontSendNotification);

    if (parsed.has_value())
        audioProcessor.change (&Settings::offsetval, mirelka::EditorText::offsetOfParts (offsetParts));

    refresh();
}

void MidiControlAndOffsetPanel::writeOffsetFields()
{
    lastOffsetShown = audioProcessor.getSettings().offsetval.get();
    const auto split = mirelka::EditorText::splitOffset (lastOffsetShown);
    offsetParts.hours = split.hours;
    offsetParts.minutes = split.minutes;
    offsetParts.seconds = split.seconds;
    offsetParts.millis = split.millis;

    offsetHoursLabel.setText (mirelka::EditorText::twoDigits (offsetParts.hours), juce::dontSendNotification);
    offsetMinutesLabel.setText (mirelka::EditorText::twoDigits (offsetParts.minutes), juce::dontSendNotification);
    offsetSecondsLabel.setText (mirelka::EditorText::twoDigits (offsetParts.seconds), juce::dontSendNotification);
    updateOffsetSubField();
}

void MidiControlAndOffsetPanel::updateOffsetSubField()
{
    offsetParts.sub = mirelka::EditorText::subFieldValue (offsetParts.millis, displayMode, nominalRate());
    offsetSubLabel.setText (mirelka::EditorText::subFieldText (offsetParts.sub, displayMode), juce::dontSendNotification);
}

void MidiControlAndOffsetPanel::setTcOffset (int hours, int minutes, int seconds, int frames)
{
    juce::Component::SafePointer<MidiControlAndOffsetPanel> panel (this);

    juce::MessageManager::callAsync ([panel, hours, minutes, seconds, frames]
                                     {
        if (panel == nullptr)
            return;

        for (auto* field : panel->offsetFields())
            field->hideEditor (true);

        panel->audioProcessor.change (&Settings::offsetval, mirelka::EditorText::offsetOfPasted ({ hours, minutes, seconds, frames }, panel->nominalRate())); });
}
