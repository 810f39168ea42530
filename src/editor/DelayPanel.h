#pragma once

#include "EditorPanel.h"

#include "../processor/EditedPlugin.h"

/** The MTC & Art-Net delay, above the outputs: a caption and a field that takes signed
    milliseconds, clamped to the allowed range when committed.
*/
class DelayPanel final : public EditorPanel
{
public:
    explicit DelayPanel (EditedPlugin& pluginToEdit);

    void resized() override;
    void showSettings() override;

private:
    friend class EditorTestAccess;

    void delayCommitted();

    EditedPlugin& plugin;
    AtomicSetting<int>& mtcArtnetDelayMs;
    juce::Label caption, delayField;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayPanel)
};
