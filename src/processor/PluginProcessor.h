#pragma once

#include "../core/LtcEncoder.h"
#include "../core/TestRun.h"
#include "../core/TimecodeEngine.h"
#include "../outputs/ArtNetSender.h"
#include "../outputs/MidiDestinations.h"
#include "../outputs/MidiTimecodeSender.h"
#include "../outputs/TimecodeGeneratorHiRes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

/** The plug-in instance the host creates: holds the user's settings, owns the timecode
    outputs (the clock, the MIDI port, the Art-Net socket) and follows the host transport.

    Settings are public members named after their keys in the stored state. Those read by
    the audio or clock threads are atomics; the strings belong to the message thread.
*/
class TimeCodeGeneratorAudioProcessor final : public juce::AudioProcessor, private juce::Timer, private juce::AsyncUpdater
{
public:
    /** The MIDI destinations come from the system unless a test gives its own. [message thread] */
    explicit TimeCodeGeneratorAudioProcessor (std::shared_ptr<MidiDestinations> midiDestinations = std::make_shared<SystemMidiDestinations>());

    /** Stops every tick before releasing what the ticks use. [message thread] */
    ~TimeCodeGeneratorAudioProcessor() override;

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

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** Opens, keeps or closes the MIDI port so that it matches midistring and the
        destinations the system lists now: a port whose destination left is closed, and
        a destination of the chosen name is opened, under whatever identifier it is
        listed. Called once a second, and at once when the choice changes. [message thread]
    */
    void updateMidiOutput();

    /** Stores the name of the MIDI destination to use and opens it at once. [message thread] */
    void chooseMidiDestination (const juce::String& name);

    /** The destinations the editor lists and updateMidiOutput() opens. [message thread] */
    MidiDestinations& getMidiDestinations() noexcept { return *midiDestinations; }

    /** Chooses a frame rate as the rate buttons do, in place of the project's: the
        drop-frame flag is set for 29.97 drop-frame only. [message thread]
    */
    void applyFrameRate (int index);

    /** Chooses a frame rate with the drop-frame flag a stored project holds. The choice is
        published whole, and the clock told unless the project's rate is followed; an index
        outside 0..5 keeps the exact rate of the choice before. [message thread]
    */
    void applyFrameRate (int index, bool dropFrameFlag);

    /** The frame rate chosen, which is also the one used while the project's rate is
        followed and the host gives none. [any thread]
    */
    mirelka::FrameRateChoice getFrameRateChoice() const noexcept { return frameRateChoice.load(); }

    /** The frame rate the outputs run at: the project's while it is followed and the host
        gives one with a timecode form, else the one chosen. [any thread]
    */
    mirelka::FrameRateChoice getFrameRateInUse() const noexcept { return followProject ? frameRateInUse.load() : frameRateChoice.load(); }

    /** The project's frame rate as the host reported it in the last block; a base rate of
        0 when it reported none. [any thread]
    */
    mirelka::HostFrameRate getHostFrameRate() const noexcept { return hostFrameRate.load(); }

    /** Sets the Art-Net address: the text stored in the project (ip) and where packets go
        from the next frame on. Text that is no dotted IPv4 address stops the packets.
        [message thread]
    */
    void setArtNetAddress (const juce::String& address);

    /** The Art-Net address as stored. [message thread] */
    const juce::String& getArtNetAddress() const noexcept { return ip; }

    /** Why Art-Net packets cannot go out, in the system's words; empty while they do.
        [message thread]
    */
    juce::String getArtNetSendError() const;

    /** True when the last attempt found the chosen MIDI destination but could not open
        it. [message thread]
    */
    bool midiDestinationFailedToOpen() const noexcept { return midiOpenFailed; }

    /** True while LTC frames are being built with the host playing. [any thread] */
    bool isLtcRunning() const noexcept { return ltcEncoder.isRunning(); }

    /** Sets the user bits from their setting's text, as typed or stored (see
        mirelka::readUserBits): LTC carries them from its next frame, MTC after each full
        frame. Text that is no setting changes nothing. [message thread]
    */
    mirelka::UserBitsReading setUserBits (const juce::String& text);

    /** The user bits' setting as the window shows it; empty when none are set.
        [message thread]
    */
    const juce::String& getUserBitsText() const noexcept { return userBitsText; }

    /** Starts a test run of the enabled outputs from testStart at the rate in use, on the
        plug-in's own time: MTC and Art-Net from the clock at once, LTC from the next audio
        block on, counted in samples. A run that is on starts again; the host's play ends
        it. [message thread]
    */
    void startTest();

    /** Ends the test run: the outputs stop as at a host stop, unless Still holds the
        standing frame. [message thread]
    */
    void endTest();

    /** [message thread] */
    bool isTestRunning() const noexcept { return testRun.current().run.has_value(); }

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

    /** What the clock was handed last. [message thread] */
    mirelka::ClockPlan clockPlan() const noexcept { return clock->plan(); }

    //==============================================================================
    MidiTimecodeSender midiOutput;
    juce::String midistring { "No MIDI" };
    std::atomic<bool> ltcenabled { false };
    std::atomic<bool> artnetenabled { false };
    std::atomic<bool> midienabled { false };
    std::atomic<bool> mmcenabled { false };
    std::atomic<int> midiControlStartVal { 1 };
    std::atomic<bool> offsetenabled { false };

    /** The project's frame rate and start time, as the host reports them in every block,
        are followed: see mirelka::timecodeOfBlock.
    */
    std::atomic<bool> followProject { false };

    /** While the host's transport stands (and does not render offline), the outputs carry
        the frame at its position: LTC repeats it every frame, Art-Net sends it every frame,
        MTC sends one full frame for each new position.
    */
    std::atomic<bool> still { false };
    /** Where a test run starts, at the rate in use then (see mirelka::startLabel).
        [message thread]
    */
    mirelka::Timecode testStart;

    std::atomic<int> clockMode { 0 };
    std::atomic<int> offsetmsf { 0 };
    std::atomic<juce::uint8> streamId { 0 };
    std::atomic<int> offsetval { 0 };

    /** MTC and Art-Net go out as if the host position were this many milliseconds earlier
        (-1000..1000), so that they leave with the audio the host plays this much later.
        A change while playing relocks the clock at the next block.
    */
    std::atomic<int> mtcArtnetDelayMs { 0 };

    juce::AudioProcessorValueTreeState parameters;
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
    void timerCallback() override;

    /** Brings the MIDI port in line with the settings now: on the message thread at once,
        from any other thread as soon as the message thread gets to it. [any thread but
        the audio and clock threads]
    */
    void followMidiDestinationNow();
    void handleAsyncUpdate() override;

    /** The host is playing or recording. [audio thread] */
    bool isHostPlaying() const noexcept;

    /** What the host reported for this block that decides its timecode. [audio thread] */
    mirelka::HostBlock hostBlock (bool offline) const noexcept;

    /** Lets notes of the control octave set the offset. [audio thread] */
    void applyOffsetControlNotes (const juce::MidiBuffer& midiMessages);

    /** The settings as the engine takes them, read once for the block. [audio thread] */
    mirelka::EngineSettings engineSettings() const noexcept;

    /** Hands the block's decisions to the window, the clock and the LTC encoder.
        [audio thread]
    */
    void carryOut (mirelka::BlockDecisions& decisions, juce::AudioBuffer<float>& buffer) noexcept;

    // The user's rate, read once per block by the audio thread: fps, fps2997 and the exact
    // rate of fps in one value.
    std::atomic<mirelka::FrameRateChoice> frameRateChoice;
    static_assert (std::atomic<mirelka::FrameRateChoice>::is_always_lock_free);

    // The rate of the last block, and the project's rate as the host gave it, published by
    // the audio thread for the window.
    std::atomic<mirelka::FrameRateChoice> frameRateInUse;
    std::atomic<mirelka::HostFrameRate> hostFrameRate;
    static_assert (std::atomic<mirelka::HostFrameRate>::is_always_lock_free);

    // Stopped first in the destructor, before anything its callbacks use is released.
    std::unique_ptr<mirelka::TimecodeGeneratorHiRes> clock;

    juce::AudioPlayHead::PositionInfo lastPosition; ///< [audio thread]
    mirelka::TimecodeEngine engine; ///< [audio thread]
    mirelka::TestRun testRun;
    mirelka::TestRun::State testRunSeen; ///< the test run as the last block saw it [audio thread]
    std::atomic<double> lastTestBlockAtMs { 0 }; ///< clock reading at the last block of a test run
    mirelka::LtcEncoder ltcEncoder; ///< [audio thread]

    std::shared_ptr<MidiDestinations> midiDestinations;
    juce::String ip { "127.0.0.1" };
    juce::String userBitsText;

    // The user bits in use (mirelka::UserBits::packed, 0 for none), read by the audio and
    // clock threads.
    std::atomic<std::uint64_t> userBitsInUse { 0 };
    std::unique_ptr<ArtNetSender> artNet;
    bool midiOpenFailed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeCodeGeneratorAudioProcessor)
};
