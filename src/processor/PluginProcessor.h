#pragma once

#include "../core/engine/TimecodeEngine.h"
#include "Settings.h"
#include "TimecodePlugin.h"

#include <atomic>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

/** The generator plug-in's instance, and the glue between JUCE and the generator's own
    parts: it reads the host's play head for the engine and hands the engine's decisions on;
    its own are the host's transport, the offset and its control notes, the rate, Still and
    the test run.
*/
class TimeCodeGeneratorAudioProcessor final : private SettingsHolder<Settings>, public TimecodePlugin
{
public:
    /** The MIDI destinations come from the system unless a test gives its own. [message thread] */
    explicit TimeCodeGeneratorAudioProcessor (std::shared_ptr<MidiDestinations> midiDestinations = std::make_shared<SystemMidiDestinations>());

    //==============================================================================
    const juce::String getName() const override;

    /** [audio thread] */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    bool acceptsMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    //==============================================================================
    /** The user's settings; the window changes them through change(). [any thread] */
    const Settings& getSettings() const noexcept { return settings; }

    /** Changes a setting, as the window does, and applies its rules: the Art-Net address
        and the user bits take effect from the next frame, a MIDI destination is opened at
        once, and a rate (or following the project) starts a test run that is on again at
        the rate in use. [message thread]
    */
    template <typename Entry, typename Owner>
    requires std::derived_from<Settings, Owner>
    void change (Entry Owner::*entry, const typename Entry::Value& value)
    {
        EditedPlugin::change (settings.*entry, value);
        restartTestIfRateChanged (settings.*entry);
    }

    using EditedPlugin::change;

    AtomicSetting<bool>& ltcSwitch() noexcept override { return settings.ltcenabled; }
    AtomicSetting<bool>* mmcSwitch() noexcept override { return &settings.mmcenabled; }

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

    /** A project opens with no test running, even one saved during a test. */
    void restoring() override { endTest(); }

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

    // The user's rate, read once per block by the audio thread: fps, fps2997 and the exact
    // rate of fps in one value, published by the rate's rule.
    std::atomic<mirelka::FrameRateChoice> frameRateChoice;
    static_assert (std::atomic<mirelka::FrameRateChoice>::is_always_lock_free);

    // The project's rate as the host gave it, published by the audio thread for the window.
    std::atomic<mirelka::HostFrameRate> hostFrameRate;
    static_assert (std::atomic<mirelka::HostFrameRate>::is_always_lock_free);

    juce::AudioPlayHead::PositionInfo lastPosition; ///< [audio thread]
    mirelka::TimecodeEngine engine; ///< [audio thread]
    mirelka::TestRun::Run testRunSeen; ///< the test run started last, as the last block saw it [audio thread]
    std::atomic<double> lastTestBlockAtMs { 0 }; ///< clock reading at the last block of a test run

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeCodeGeneratorAudioProcessor)
};
