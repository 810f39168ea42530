#pragma once

#include "../core/engine/ReaderEngine.h"
#include "../processor/TimecodePlugin.h"
#include "ReaderSettings.h"

#include <array>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <memory>

/** The reader plug-in's instance, and the glue between JUCE and the reader's own parts: it
    hands each block's input to the reader's engine and the decisions on, and what was read
    to the window; its own are the input, the lock, freewheel and jam. The input passes
    through unchanged unless the LTC is regenerated.
*/
class TimecodeReaderAudioProcessor final : private SettingsHolder<ReaderSettings>, public TimecodePlugin
{
public:
    /** The MIDI destinations come from the system unless a test gives its own. [message thread] */
    explicit TimecodeReaderAudioProcessor (std::shared_ptr<MidiDestinations> midiDestinations = std::make_shared<SystemMidiDestinations>());

    //==============================================================================
    const juce::String getName() const override;

    /** Mono or stereo, the same in as out. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Reads the LTC on the first input channel, and a backup LTC on the second where set.
        [audio thread]
    */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    bool acceptsMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;

    //==============================================================================
    /** The user's settings; the window changes them through change(). [any thread] */
    const ReaderSettings& getSettings() const noexcept { return settings; }

    /** Changes a setting, as the window does, and applies its rules. [message thread] */
    template <typename Entry, typename Owner>
    requires std::derived_from<ReaderSettings, Owner>
    void change (Entry Owner::*entry, const typename Entry::Value& value)
    {
        EditedPlugin::change (settings.*entry, value);
    }

    using EditedPlugin::change;

    AtomicSetting<bool>& ltcSwitch() noexcept override { return settings.regenerate; }

    /** What the last block read, in one value. [written by the audio thread] */
    struct Reading
    {
        std::int32_t label = 0; ///< the frame at the block's first sample
        std::int8_t rate = 0; ///< the rate read, a FrameRateIndex
        mirelka::ReadingState state = mirelka::ReadingState::noLtc;
        mirelka::LtcSource source = mirelka::LtcSource::main; ///< the input the outputs follow
        bool alarm = false; ///< with a backup LTC set: on the backup, or one input reads no LTC
    };

    Reading reading() const noexcept { return lastReading.load (std::memory_order_relaxed); }

    /** How one input read in the last block, by itself. [written by the audio thread] */
    struct InputReading
    {
        std::int32_t label = 0; ///< the input's own frame at the block's first sample
        std::int8_t rate = 0; ///< the rate it reads at, a FrameRateIndex
        mirelka::ReadingState state = mirelka::ReadingState::noLtc;
    };

    InputReading inputReading (mirelka::LtcSource input) const noexcept { return inputReadings[mirelka::LtcSources::indexOf (input)].load (std::memory_order_relaxed); }

    /** An input's peak as the reader follows it, a linear value. [any thread] */
    float inputPeak (mirelka::LtcSource input = mirelka::LtcSource::main) const noexcept { return peaks[mirelka::LtcSources::indexOf (input)].load (std::memory_order_relaxed); }

private:
    /** The settings as the engine takes them, read once for the block. [audio thread] */
    mirelka::ReaderEngineSettings engineSettings() const noexcept;

    mirelka::ReaderEngine engine; ///< [audio thread]

    /** Publishes what the block ended with, from its last part. [audio thread] */
    void publish (const mirelka::ReaderPart& lastPart, bool backupOn) noexcept;

    /** Publishes how each input read at the block's end. [audio thread] */
    void publishInputs (const mirelka::LtcSources& inputs) noexcept;

    std::atomic<Reading> lastReading;
    static_assert (std::atomic<Reading>::is_always_lock_free);
    std::array<std::atomic<InputReading>, 2> inputReadings;
    static_assert (std::atomic<InputReading>::is_always_lock_free);
    std::array<std::atomic<float>, 2> peaks {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimecodeReaderAudioProcessor)
};
