#pragma once

#include "../editor/DelayPanel.h"
#include "../editor/OutputsPanel.h"
#include "../editor/PluginWindow.h"
#include "ReaderDisplayPanel.h"
#include "ReaderSettingsPanel.h"

/** The reader's window, in the generator's look: the delay and the outputs at the top
    (SMPTE there is the regenerated LTC), then what is read and the input's level. The
    second view, the freewheel, Jam and the regenerated LTC's rows, takes the place of the
    delay and the outputs. Everything here runs on the message thread.
*/
class TimecodeReaderAudioProcessorEditor final : public PluginWindow
{
public:
    explicit TimecodeReaderAudioProcessorEditor (TimecodeReaderAudioProcessor& processorToEdit);

    void resized() override;

private:
    friend class EditorTestAccess;

    DelayPanel delay;
    OutputsPanel outputs;
    ReaderDisplayPanel display;
    ReaderSettingsPanel moreSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimecodeReaderAudioProcessorEditor)
};
