#pragma once

#include "../core/engine/TimecodeEngine.h"
#include "../core/ltc/LtcEncoder.h"
#include "EditedPlugin.h"
#include "StoredState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

/** Holds a plug-in's settings ahead of the TimecodePlugin it derives from as well, so that
    they stand before the outputs that read them.
*/
template <typename PluginSettings>
struct SettingsHolder
{
    PluginSettings settings;
};

/** What both plug-ins are around their own engine: a processor with the outputs the clock
    sends on, the LTC it puts out, and its settings saved and restored with the rules of the
    outputs' settings applied. Each plug-in adds its buses and audio callback, the rules of
    its own settings and its window.
*/
class TimecodePlugin : public juce::AudioProcessor, public EditedPlugin
{
public:
    // Each block brings its sample rate, so there is nothing to prepare.
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    double getTailLengthSeconds() const override { return 0.0; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    /** Saves every setting after what the last restored state held beyond them. [any
        thread the host calls it on, also while the audio thread plays]
    */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Restores the settings from a state block and applies every setting's rules; a block
        that holds no state only sets stateRestored. [any thread the host calls it on, also
        while the audio thread plays]
    */
    void setStateInformation (const void* data, int sizeInBytes) override;

    OutputSettings& outputSettings() noexcept override { return pluginSettings; }

    /** The MIDI port, the Art-Net sender and the clock that sends on them. */
    TimecodeOutputs& getOutputs() noexcept override { return outputs; }
    const TimecodeOutputs& getOutputs() const noexcept { return outputs; }

    /** True while LTC frames are being built with the source running. [any thread] */
    bool isLtcRunning() const noexcept { return ltcEncoder.isRunning(); }

    /** Set by every restore, also of a block that holds no state. [any thread] */
    std::atomic<bool> stateRestored { false };

protected:
    /** [message thread] */
    TimecodePlugin (const BusesProperties& buses, OutputSettings& settings, std::shared_ptr<MidiDestinations> midiDestinations);

    /** Applies the rules of every setting: once the plug-in's own parts stand, and after a
        restore. [any thread but the audio and clock threads]
    */
    void applyEveryRule();

    /** The rules of the outputs' settings: the Art-Net address takes effect from the next
        frame, a MIDI destination is opened at once. [any thread but the audio and clock
        threads]
    */
    void applyRulesOf (const Setting& changed) override;

    /** What a restore does before the rules are applied again. [any thread but the audio
        and clock threads]
    */
    virtual void restoring() {}

    /** Hands a block's decisions to the clock (its plan, the Locate and the full frame to
        send) and, where `renderLtc` says so, renders the block's LTC on the channels
        chosen for it, leaving the others as they are. [audio thread]
    */
    void carryOut (const mirelka::BlockDecisions& decisions, juce::AudioBuffer<float>& buffer, bool renderLtc) noexcept;

    TimecodeOutputs outputs;

private:
    OutputSettings& pluginSettings;
    mirelka::LtcEncoder ltcEncoder; ///< [audio thread]
    StoredState storedState;
};
