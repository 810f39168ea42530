#pragma once

#include "OutputSettings.h"
#include "TimecodeOutputs.h"

/** A plug-in as the window's shared panels edit it: its settings, each change applied by
    the plug-in's rules, and its outputs. [message thread]
*/
class EditedPlugin
{
public:
    /** Changes a setting, as the window does, and applies its rules. */
    template <typename Entry>
    void change (Entry& entry, const typename Entry::Value& value)
    {
        entry.set (value);
        applyRulesOf (entry);
    }

    virtual OutputSettings& outputSettings() noexcept = 0;

    /** The switch of the LTC on the audio output: the generator's, or the reader's
        regenerated one.
    */
    virtual AtomicSetting<bool>& ltcSwitch() noexcept = 0;

    /** The switch of MMC; none where nothing moves a machine. */
    virtual AtomicSetting<bool>* mmcSwitch() noexcept { return nullptr; }

    virtual TimecodeOutputs& getOutputs() noexcept = 0;

protected:
    ~EditedPlugin() = default;

    /** Applies the rules of a setting that changed. [any thread but the audio and clock
        threads]
    */
    virtual void applyRulesOf (const Setting& changed) = 0;
};
