#pragma once

#include "../style/MirelkaTextButton.h"
#include "LtcSignalRows.h"
#include "SettingRows.h"

#include <memory>

class TimeCodeGeneratorAudioProcessor;

/** The generator window's second view: the settings beyond the main view, a row each. */
class MoreSettingsPanel final : public SettingRows
{
public:
    explicit MoreSettingsPanel (TimeCodeGeneratorAudioProcessor& processorToEdit);

    void refresh() override;
    void showSettings() override;

private:
    friend class EditorTestAccess;

    TimeCodeGeneratorAudioProcessor& audioProcessor;

    /** Takes the start time typed, or keeps the last good one and shows why not. */
    void startTimeTyped();

    /** Takes the user bits typed, or keeps the last good ones and shows why not. */
    void userBitsTyped();

    /** Shows the user bits set, or "None". */
    void showUserBits();

    /** The test row's look: the button lit while a run is on, the caption saying so when
        LTC waits for the host, the start time red while the last one typed was refused.
    */
    void showTestState();

    MirelkaTextButton* stillButton = nullptr;
    juce::Label startTimeField;
    MirelkaTextButton testButton;
    juce::Label* testCaption = nullptr;
    juce::String startTimeRefusal;
    juce::Label userBitsField;
    juce::String userBitsRefusal;
    std::unique_ptr<LtcSignalRows> ltcSignal;
    bool testShownOn = false, ltcWaitShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MoreSettingsPanel)
};
