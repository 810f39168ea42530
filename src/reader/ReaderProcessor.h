#pragma once

#include "../core/LtcEncoder.h"
#include "../core/ReaderEngine.h"
#include "../processor/EditedPlugin.h"
#include "../processor/StoredState.h"
#include "ReaderSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>

/** The reader plug-in's instance, and the glue between JUCE and the reader's own parts: it
    hands each block's input to the reader's engine, the decisions to the clock and the LTC
    encoder, and what was read to the window; it saves and restores the settings. The input
    passes through unchanged unless the LTC is regenerated.
*/
class TimecodeReaderAudioProcessor final : public juce::AudioProcessor, public EditedPlugin
{
public:
    /** The MIDI destinations come from the system unless a test gives its own. [message thread] */
    explicit TimecodeReaderAudioProcessor (std::shared_ptr<MidiDestinations> midiDestinations = std::make_shared<SystemMidiDestinations>());

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Mono or stereo, the same in as out. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Reads the LTC on the first input channel. [audio thread] */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    /** [any thread the host calls it on, also while the audio thread plays] */
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** The user's settings; the window changes them through change(). [any thread] */
    const ReaderSettings& getSettings() const noexcept { return settings; }

    /** Changes a setting, as the window does, and applies its rules: the Art-Net address
        takes effect from the next frame, a MIDI destination is opened at once. [message
        thread]
    */
    template <typename Entry>
    void change (Entry ReaderSettings::*entry, const typename Entry::Value& value)
    {
        EditedPlugin::change (settings.*entry, value);
    }

    using EditedPlugin::change;

    OutputSettings outputSettings() noexcept override;
    LtcSignalSettings ltcSignalSettings() noexcept override;
    TimecodeOutputs& getOutputs() noexcept override { return outputs; }

    /** What the last block read, in one value. [written by the audio thread] */
    struct Reading
    {
        std::int32_t label = 0; ///< the frame at the block's first sample
        std::int8_t rate = 0; ///< the rate read, a FrameRateIndex
        mirelka::ReadingState state = mirelka::ReadingState::noLtc;
    };

    Reading reading() const noexcept { return lastReading.load (std::memory_order_relaxed); }

    /** The input's peak as the reader follows it, a linear value. [any thread] */
    float inputPeak() const noexcept { return peak.load (std::memory_order_relaxed); }

    /** Set by every restore, also of a block that holds no state. [any thread] */
    std::atomic<bool> stateRestored { false };

private:
    void applyRulesOf (const Setting& changed) override;

    /** The settings as the engine takes them, read once for the block. [audio thread] */
    mirelka::ReaderEngineSettings engineSettings() const noexcept;

    ReaderSettings settings;
    TimecodeOutputs outputs;

    mirelka::ReaderEngine engine; ///< [audio thread]
    mirelka::LtcEncoder ltcEncoder; ///< [audio thread]

    std::atomic<Reading> lastReading;
    static_assert (std::atomic<Reading>::is_always_lock_free);
    std::atomic<float> peak { 0.0f };

    StoredState storedState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimecodeReaderAudioProcessor)
};
