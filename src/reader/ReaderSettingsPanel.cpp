#include "ReaderSettingsPanel.h"

#include "../editor/EditorStyle.h"

#include <algorithm>

ReaderSettingsPanel::ReaderSettingsPanel (TimecodeReaderAudioProcessor& processorToEdit)
    : audioProcessor (processorToEdit)
{
    setUpFramesField (freewheelField, &ReaderSettings::freewheelFrames, 0, mirelka::FollowSettings::maxFreewheelFrames);
    addRow ("Freewheel",
            "When the input's frames stop, MTC and Art-Net run on from the last frame read for this many frames (0 to 30), then stop",
            { &freewheelField });

    jamButton = &addSwitch ("After the freewheel",
                            "Jam: MTC and Art-Net keep running on the plug-in's own time until the input returns. Off, they stop",
                            "Jam",
                            audioProcessor,
                            &ReaderSettings::jam);

    EditorStyle::setUpToggle (backupButton, "Backup", 0);
    backupButton.onClick = [this]
    { audioProcessor.change (&ReaderSettings::backupLtc, backupButton.getToggleState()); };
    setUpFramesField (failoverField, &ReaderSettings::failoverFrames, 1, mirelka::BackupSettings::maxFailoverFrames);
    addRow ("Backup LTC",
            "Backup: a second LTC on the input's right channel takes over when the left one has missed this many frames (1 to 30) and stands within a frame of it; the rows under the reading say what follows",
            { &backupButton, &failoverField });

    ltcSignal = std::make_unique<LtcSignalRows> (*this, audioProcessor);
    showSettings();
}

void ReaderSettingsPanel::showSettings()
{
    showFrames (freewheelField, audioProcessor.getSettings().freewheelFrames.get());
    showFrames (failoverField, audioProcessor.getSettings().failoverFrames.get());
    backupButton.setToggleState (audioProcessor.getSettings().backupLtc.get(), juce::dontSendNotification);
    showSwitches();
    ltcSignal->showSettings();
}

void ReaderSettingsPanel::setUpFramesField (juce::Label& field, AtomicSetting<int> ReaderSettings::*setting, int lowest, int highest)
{
    setUpField (field, "0123456789", 2, [this, setting]
                { return juce::String ((audioProcessor.getSettings().*setting).get()); });
    field.setColour (juce::Label::textColourId, EditorStyle::grey);
    field.onTextChange = [this, &field, setting, lowest, highest]
    { framesTyped (field, setting, lowest, highest); };
}

void ReaderSettingsPanel::framesTyped (juce::Label& field, AtomicSetting<int> ReaderSettings::*setting, int lowest, int highest)
{
    const auto typed = field.getText().trim();

    if (typed.containsOnly ("0123456789") && typed.isNotEmpty())
        audioProcessor.change (setting, std::clamp (typed.getIntValue(), lowest, highest));

    showSettings();
}

void ReaderSettingsPanel::showFrames (juce::Label& field, int frames)
{
    field.setText (juce::String (frames) + " frames", juce::dontSendNotification);
}
