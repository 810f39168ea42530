#pragma once

#include "../editor/SettingRows.h"
#include "ReaderProcessor.h"

/** The second view's rows of the backup LTC, under the reading: whether the outputs go
    back to the main once it agrees with the backup again, and whether a backup further
    than a frame away takes over as a jump.
*/
class BackupSettingsPanel final : public SettingRows
{
public:
    explicit BackupSettingsPanel (TimecodeReaderAudioProcessor& processorToEdit);

    void showSettings() override { showSwitches(); }

private:
    friend class EditorTestAccess;

    MirelkaTextButton* returnButton = nullptr;
    MirelkaTextButton* jumpButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackupSettingsPanel)
};
