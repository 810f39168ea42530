#pragma once

#include "../editor/LtcSignalRows.h"
#include "../editor/SettingRows.h"
#include "ReaderProcessor.h"

#include <memory>

/** The reader window's second view: how long the outputs outlast the input, Jam, the
    backup LTC with the frames the main may miss, and the regenerated LTC's level, channel
    and edges, a row each.
*/
class ReaderSettingsPanel final : public SettingRows
{
public:
    explicit ReaderSettingsPanel (TimecodeReaderAudioProcessor& processorToEdit);

    void showSettings() override;

private:
    friend class EditorTestAccess;

    /** A field of whole frames within a range, for a setting. */
    void setUpFramesField (juce::Label& field, AtomicSetting<int> ReaderSettings::*setting, int lowest, int highest);

    /** Takes the frames typed into a field, within a range, into a setting. */
    void framesTyped (juce::Label& field, AtomicSetting<int> ReaderSettings::*setting, int lowest, int highest);

    /** Shows a number of frames with its unit. */
    static void showFrames (juce::Label& field, int frames);

    TimecodeReaderAudioProcessor& audioProcessor;
    juce::Label freewheelField;
    MirelkaTextButton* jamButton = nullptr;
    MirelkaTextButton backupButton;
    juce::Label failoverField;
    std::unique_ptr<LtcSignalRows> ltcSignal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReaderSettingsPanel)
};
