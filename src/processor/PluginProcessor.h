#pragma once

#include "../core/LtcEncoder.h"
#include "../core/TimecodeEngine.h"
#include "EditedPlugin.h"
#include "Settings.h"
#include "StoredState.h"
#include "TimecodeOutputs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

/** The plug-in instance the host creates, and the glue between JUCE and the plug-in's own
    parts: it reads the host's play head for the engine, hands the engine's decisions to the
    LTC encoder and the clock, keeps the outputs in line with the settings, and saves and
    restores the settings.
*/
class TimeCodeGeneratorAudioProcessor final : public juce::AudioProcessor, public EditedPlugin
{
public:
    /** The MIDI destinations come from the system unless a test gives its own. [message thread] */
    explicit TimeCodeGeneratorAudioProcessor (std::shared_ptr<MidiDestinations> midiDestinations = std::make_shared<SystemMidiDestinations>());

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** [audio thread] */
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

    /** Saves every setting after what the last restored state held beyond them. [any
        thread the host calls it on, also while the audio thread plays]
    */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Restores the settings from a state block, ends a test run and applies every
        setting's rules; a block that holds no state only sets stateRestored. [any thread
        the host calls it on, also while the audio thread plays]
    */
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** The user's settings; the window changes them through change(). [any thread] */
    const Settings& getSettings() const noexcept { return settings; }

    /** Changes a setting, as the window does, and applies its rules: the Art-Net address
        and the user bits take effect from the next frame, a MIDI destination is opened at
        once, and a rate (or following the project) starts a test run that is on again at
        the rate in use. [message thread]
    */
    template <typename Entry>
    void change (Entry Settings::*entry, const typename Entry::Value& value)
    {
        EditedPlugin::change (settings.*entry, value);
        restartTestIfRateChanged (settings.*entry);
    }

    using EditedPlugin::change;

    OutputSettings outputSettings() noexcept override;
    LtcSignalSettings ltcSignalSettings() noexcept override;

    /** Chooses one of the six frame rates as the rate buttons do, in place of the
        project's, with the drop-frame flag for 29.97 drop-frame only. [message thread]
    */
    void chooseFrameRate (int index);

    /** The frame rate chosen, which is also the one used while the project's rate is
        followed and the host gives none. [any thread]
    */
    mirelka::FrameRateChoice getFrameRateChoice() const noexcept { return frameRateChoice.load(); }

    /** The frame rate the outputs run at: the project's while it is followed and the host
        gives one with a timecode form, else the one chosen. [any thread]
    */
    mirelka::FrameRateChoice getFrameRateInUse() const noexcept;

    /** The project's frame rate as the host reported it in the last block; a base rate of
        0 when it reported none. [any thread]
    */
    mirelka::HostFrameRate getHostFrameRate() const noexcept { return hostFrameRate.load(); }

    /** The MIDI port, the Art-Net sender and the clock that sends on them. */
    TimecodeOutputs& getOutputs() noexcept override { return outputs; }
    const TimecodeOutputs& getOutputs() const noexcept { return outputs; }

    /** True while LTC frames are being built with the host playing. [any thread] */
    bool isLtcRunning() const noexcept { return ltcEncoder.isRunning(); }

    /** Starts a test run of the enabled outputs from testStart at the rate in use, on the
        plug-in's own time: MTC and Art-Net from the clock at once, LTC from the next audio
        block on, counted in samples. A run that is on starts again; the host's play ends
        it. [message thread]
    */
    void startTest();

    /** Ends the test run: the outputs stop as at a host stop, until the next audio block
        sends the still frame again when Still is on. [any thread but the audio and clock
        threads]
    */
    void endTest();

    /** [message thread] */
    bool isTestRunning() const noexcept { return outputs.clock().testRun().current().has_value(); }

    /** Where the test run that is on stands now, by the clock reading. [message thread] */
    struct TestPosition
    {
        int label = 0;
        mirelka::FrameRateIndex rateIndex = 0;
    };

    std::optional<TestPosition> testPositionNow() const noexcept;

    /** True when a test run sends LTC but the host has passed no audio block for it for a
        while: a host that calls the audio callback only while it plays. [message thread]
    */
    bool ltcWaitsForHost() const noexcept;

    /** What the clock runs now. [message thread] */
    mirelka::ClockPlan clockPlan() const noexcept { return outputs.clock().plan(); }

    //==============================================================================
    /** Set by every restore, also of a block that holds no state. [any thread] */
    std::atomic<bool> stateRestored { false };

    /** Label of the frame holding the current block's first sample. [written by the audio thread] */
    std::atomic<int> currentFrame { 0 };

    /** Host position of the current block in whole milliseconds: the position the host's
        timeline shows, with the project's start time while it is followed. [written by the
        audio thread]
    */
    std::atomic<int> hostPositionMs { 0 };

    /** The time in seconds the host reported for the current block, NaN when it reported
        none. [written by the audio thread]
    */
    std::atomic<double> hostTimeSeconds { std::numeric_limits<double>::quiet_NaN() };

private:
    /** The host is playing or recording. [audio thread] */
    bool isHostPlaying() const noexcept;

    /** What the host reported for this block that decides its timecode. [audio thread] */
    mirelka::HostBlock hostBlock (bool offline) const noexcept;

    /** Applies the rules of a setting that changed (see change()). [any thread but the
        audio and clock threads]
    */
    void applyRulesOf (const Setting& changed) override;

    /** Publishes the rate chosen whole. [any thread but the audio and clock threads] */
    void rateChanged();

    /** Starts a test run that is on again at the rate in use, when the setting changed is one
        that decides the rate: a run checks what a receiver reads at that rate. [message thread]
    */
    void restartTestIfRateChanged (const Setting& changed);

    /** Lets notes of the control octave set the offset. [audio thread] */
    void applyOffsetControlNotes (const juce::MidiBuffer& midiMessages);

    /** The settings as the engine takes them, read once for the block. [audio thread] */
    mirelka::EngineSettings engineSettings() const noexcept;

    /** Hands the block's decisions to the window, the clock and the LTC encoder.
        [audio thread]
    */
    void carryOut (const mirelka::EngineBlock& block, const mirelka::BlockDecisions& decisions, juce::AudioBuffer<float>& buffer) noexcept;

    Settings settings;

    // The user's rate, read once per block by the audio thread: fps, fps2997 and the exact
    // rate of fps in one value, published by the rate's rule.
    std::atomic<mirelka::FrameRateChoice> frameRateChoice;
    static_assert (std::atomic<mirelka::FrameRateChoice>::is_always_lock_free);

    // The project's rate as the host gave it, published by the audio thread for the window.
    std::atomic<mirelka::HostFrameRate> hostFrameRate;
    static_assert (std::atomic<mirelka::HostFrameRate>::is_always_lock_free);

    TimecodeOutputs outputs;

    juce::AudioPlayHead::PositionInfo lastPosition; ///< [audio thread]
    mirelka::TimecodeEngine engine; ///< [audio thread]
    mirelka::TestRun::Run testRunSeen; ///< the test run started last, as the last block saw it [audio thread]
    std::atomic<double> lastTestBlockAtMs { 0 }; ///< clock reading at the last block of a test run
    mirelka::LtcEncoder ltcEncoder; ///< [audio thread]

    StoredState storedState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeCodeGeneratorAudioProcessor)
};
