#pragma once

#include "Setting.h"
#include "TimecodeOutputs.h"

/** The settings of the outputs, as the window's outputs and delay panels edit them in
    either plug-in.
*/
struct OutputSettings
{
    AtomicSetting<bool>& ltc; ///< LTC on the audio output: the generator's, or the reader's regenerated one
    AtomicSetting<bool>& mtc;
    AtomicSetting<bool>* mmc; ///< none where nothing moves a machine
    AtomicSetting<bool>& artNet;
    LockedSetting<juce::String>& midiDestination;
    LockedSetting<juce::String>& artNetAddress;
    AtomicSetting<juce::uint8>& streamId;
    AtomicSetting<int>& delayMs; ///< MTC and Art-Net go out this much earlier
};

/** The settings of the LTC a plug-in puts out. */
struct LtcSignalSettings
{
    AtomicSetting<double>& level; ///< dBFS
    AtomicSetting<int>& channel; ///< a mirelka::LtcChannel
    AtomicSetting<bool>& riseTime; ///< SMPTE's edges
};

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

    virtual OutputSettings outputSettings() noexcept = 0;
    virtual LtcSignalSettings ltcSignalSettings() noexcept = 0;
    virtual TimecodeOutputs& getOutputs() noexcept = 0;

protected:
    ~EditedPlugin() = default;

    /** Applies the rules of a setting that changed. [any thread but the audio and clock
        threads]
    */
    virtual void applyRulesOf (const Setting& changed) = 0;
};
