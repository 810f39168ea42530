#include "ReaderProcessor.h"

#include "ReaderEditor.h"

#include <utility>

TimecodeReaderAudioProcessor::TimecodeReaderAudioProcessor (std::shared_ptr<MidiDestinations> destinations)
    : TimecodePlugin (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                      settings,
                      std::move (destinations))
{
    applyEveryRule();
}

//==============================================================================
const juce::String TimecodeReaderAudioProcessor::getName() const { return "MirelkaTimecode Reader"; }

bool TimecodeReaderAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    return input == output && (input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo());
}

void TimecodeReaderAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    midiMessages.clear();

    if (buffer.getNumChannels() == 0)
        return;

    const juce::ScopedNoDenormals noDenormals;
    const auto snapshot = engineSettings();
    const auto numSamples = buffer.getNumSamples();
    // A backup LTC comes in on the second channel, where there is one.
    const auto* backup = snapshot.backup.on && buffer.getNumChannels() > 1 ? buffer.getReadPointer (1) : nullptr;
    const auto* main = buffer.getReadPointer (0);
    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto regenerate = snapshot.regenerate;

    engine.decide ({ main, numSamples, getSampleRate(), isNonRealtime(), &mirelka::TimecodeGeneratorHiRes::readingMs, backup }, snapshot, [&] (const mirelka::ReaderPart& part)
                   {
                       // MTC carries the input's user bits after each full frame: they are in
                       // place before a new lock wakes the clock to send one.
                       outputs.setUserBits (engine.userBits());

                       // The regenerated LTC takes the input's place on the channels chosen for
                       // it; the others pass as they came in (music beside the LTC on a stereo
                       // track, say). The part's channels are the block's from its first sample.
                       juce::AudioBuffer<float> partOfBuffer (channels, buffer.getNumChannels(), part.firstSample, part.numSamples);
                       carryOut (part.decisions, partOfBuffer, regenerate);

                       if (part.firstSample + part.numSamples == numSamples)
                           publish (part, snapshot.backup.on); });
}

void TimecodeReaderAudioProcessor::publish (const mirelka::ReaderPart& lastPart, bool backupOn) noexcept
{
    const auto& inputs = engine.inputs();
    const auto alarm = backupOn && (inputs.sourceInUse() == mirelka::LtcSource::backup || inputs.mainRead().state == mirelka::ReadingState::noLtc || inputs.backupRead().state == mirelka::ReadingState::noLtc);
    lastReading.store ({ lastPart.decisions.frame, (std::int8_t) lastPart.decisions.timecode.rate.index, lastPart.followed.state, inputs.sourceInUse(), alarm }, std::memory_order_relaxed);
    publishInputs (inputs);
}

void TimecodeReaderAudioProcessor::publishInputs (const mirelka::LtcSources& inputs) noexcept
{
    const auto publish = [this] (mirelka::LtcSource input, const mirelka::FollowedBlock& read, double inputPeak)
    {
        const auto rate = mirelka::followedHostRate (read.host.frameRate, true);
        const auto label = rate ? mirelka::positionToLabel (read.host.seconds, *rate) : 0;
        inputReadings[mirelka::LtcSources::indexOf (input)].store ({ label, (std::int8_t) rate.value_or (0), read.state }, std::memory_order_relaxed);
        peaks[mirelka::LtcSources::indexOf (input)].store ((float) inputPeak, std::memory_order_relaxed);
    };

    publish (mirelka::LtcSource::main, inputs.mainRead(), inputs.mainLevel());
    publish (mirelka::LtcSource::backup, inputs.backupRead(), inputs.backupLevel());
}

mirelka::ReaderEngineSettings TimecodeReaderAudioProcessor::engineSettings() const noexcept
{
    mirelka::ReaderEngineSettings snapshot;
    snapshot.follow = { settings.freewheelFrames.get(), settings.jam.get() };
    snapshot.backup = { settings.backupLtc.get(), settings.failoverFrames.get(), settings.jumpToFarBackup.get(), settings.returnToMain.get() };
    snapshot.regenerate = settings.regenerate.get();
    const auto on = outputs.outputsOn();
    snapshot.clockOutputsOn = on.any;
    snapshot.mtcOn = on.mtc;
    snapshot.mtcArtnetDelayMs = settings.mtcArtnetDelayMs.get();
    snapshot.ltcSignal = { settings.ltcLevel.get(), settings.smpteRiseTime.get() };
    return snapshot;
}

juce::AudioProcessorEditor* TimecodeReaderAudioProcessor::createEditor() { return new TimecodeReaderAudioProcessorEditor (*this); }
