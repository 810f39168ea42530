#include "ReaderSettingsPanel.h"

#include "../editor/EditorStyle.h"

#include <algorithm>

ReaderSettingsPanel::ReaderSettingsPanel (TimecodeReaderAudioProcessor& processorToEdit)
    : audioProcessor (processorToEdit)
{
    setUpField (freewheelField, "0123456789", 2, [this]
                { return juce::String (audioProcessor.getSettings().freewheelFrames.get()); });
    freewheelField.setColour (juce::Label::textColourId, EditorStyle::grey);
    freewheelField.onTextChange = [this]
    { freewheelTyped(); };
    addRow ("Freewheel",
            "When the input's frames stop, MTC and Art-Net run on from the last frame read for this many frames (0 to 30), then stop",
            { &freewheelField });

    jamButton = &addSwitch ("After the freewheel",
                            "Jam: MTC and Art-Net keep running on the plug-in's own time until the input returns. Off, they stop",
                            "Jam",
                            audioProcessor,
                            &ReaderSettings::jam);

    ltcSignal = std::make_unique<LtcSignalRows> (*this, audioProcessor);
    showSettings();
}

void ReaderSettingsPanel::showSettings()
{
    freewheelField.setText (juce::String (audioProcessor.getSettings().freewheelFrames.get()) + " frames", juce::dontSendNotification);
    showSwitches();
    ltcSignal->showSettings();
}

void ReaderSettingsPanel::freewheelTyped()
{
    const auto typed = freewheelField.getText().trim();

    if (typed.containsOnly ("0123456789") && typed.isNotEmpty())
        audioProcessor.change (&ReaderSettings::freewheelFrames, std::clamp (typed.getIntValue(), 0, mirelka::FollowSettings::maxFreewheelFrames));

    showSettings();
}
