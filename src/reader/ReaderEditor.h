#pragma once

#include "../editor/DelayPanel.h"
#include "../editor/OutputsPanel.h"
#include "../editor/PluginWindow.h"
#include "BackupSettingsPanel.h"
#include "ReaderDisplayPanel.h"
#include "ReaderInputsPanel.h"
#include "ReaderSettingsPanel.h"

/** The reader's window, in the generator's look: the delay and the outputs at the top
    (SMPTE there is the regenerated LTC), then what is read and the input's level, and
    under it, with a backup LTC, each input's own. The second view takes the place of the
    delay and the outputs with the freewheel, Jam, backup and regenerated LTC's rows, and
    of the inputs with the backup's further rows. Everything here runs on the message
    thread.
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
    ReaderInputsPanel inputs;
    ReaderSettingsPanel moreSettings;
    BackupSettingsPanel backupSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimecodeReaderAudioProcessorEditor)
};
