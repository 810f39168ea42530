#pragma once

#include "../processor/EditedPlugin.h"
#include "../style/MirelkaTextButton.h"
#include "SettingRows.h"

/** The rows of the LTC a plug-in puts out, in either plug-in's settings view: its level
    typed in dBFS, the output channel that carries it, and SMPTE's edges.
*/
class LtcSignalRows final
{
public:
    /** Adds the three rows to the view. */
    LtcSignalRows (SettingRows& view, EditedPlugin& pluginToEdit);

    /** Shows the settings as they are after a state was restored. */
    void showSettings();

private:
    friend class EditorTestAccess;

    /** Takes the level typed, or keeps the last good one and shows why not. */
    void levelTyped();

    /** Shows the level set, in dBFS. */
    void showLevel();

    EditedPlugin& plugin;
    OutputSettings& settings;
    juce::Label levelField;
    juce::String levelRefusal;
    juce::ComboBox channelBox;
    MirelkaTextButton riseTimeButton;

    JUCE_DECLARE_NON_COPYABLE (LtcSignalRows)
};
