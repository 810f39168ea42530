#pragma once

#include "../editor/LtcSignalRows.h"
#include "../editor/SettingRows.h"
#include "ReaderProcessor.h"

#include <memory>

/** The reader window's second view: how long the outputs outlast the input, Jam, and the
    regenerated LTC's level, channel and edges, a row each.
*/
class ReaderSettingsPanel final : public SettingRows
{
public:
    explicit ReaderSettingsPanel (TimecodeReaderAudioProcessor& processorToEdit);

    void showSettings() override;

private:
    friend class EditorTestAccess;

    /** Takes the frames typed, within the freewheel's range. */
    void freewheelTyped();

    TimecodeReaderAudioProcessor& audioProcessor;
    juce::Label freewheelField;
    MirelkaTextButton* jamButton = nullptr;
    std::unique_ptr<LtcSignalRows> ltcSignal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReaderSettingsPanel)
};
