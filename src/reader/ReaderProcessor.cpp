#include "ReaderProcessor.h"

#include "../processor/LtcOutput.h"
#include "ReaderEditor.h"

#include <utility>

TimecodeReaderAudioProcessor::TimecodeReaderAudioProcessor (std::shared_ptr<MidiDestinations> destinations)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , outputs (std::move (destinations), { settings.midienabled, settings.artnetenabled, settings.streamId, settings.midistring })
{
    for (const auto* setting : settings.all())
        applyRulesOf (*setting);
}

//==============================================================================
const juce::String TimecodeReaderAudioProcessor::getName() const { return "MirelkaTimecode Reader"; }

// The engine starts reading afresh when the sample rate changes, so there is nothing to prepare.
void TimecodeReaderAudioProcessor::prepareToPlay (double, int) {}
void TimecodeReaderAudioProcessor::releaseResources() {}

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
    const auto block = engine.decide ({ buffer.getReadPointer (0), numSamples, getSampleRate(), isNonRealtime(), &mirelka::TimecodeGeneratorHiRes::readingMs }, snapshot);
    const auto& decisions = block.decisions;

    // MTC carries the input's user bits after each full frame: they are in place before a
    // new lock wakes the clock to send one.
    outputs.setUserBits (engine.userBits());

    outputs.clock().follow (decisions.clock);

    if (decisions.fullFrameCue.has_value())
        outputs.clock().cueFullFrame (*decisions.fullFrameCue);

    lastReading.store ({ decisions.frame, (std::int8_t) decisions.timecode.rate.index, block.followed.state }, std::memory_order_relaxed);
    peak.store ((float) engine.peak(), std::memory_order_relaxed);

    if (! snapshot.regenerate)
        return;

    // The regenerated LTC takes the input's place on the channels chosen for it; the others
    // pass as they came in (music beside the LTC on a stereo track, say).
    renderLtcOutput (ltcEncoder, buffer, settings.ltcChannel.get(), decisions.ltc);
}

mirelka::ReaderEngineSettings TimecodeReaderAudioProcessor::engineSettings() const noexcept
{
    mirelka::ReaderEngineSettings snapshot;
    snapshot.follow = { settings.freewheelFrames.get(), settings.jam.get() };
    snapshot.regenerate = settings.regenerate.get();
    snapshot.mtcEnabled = settings.midienabled.get();
    snapshot.artNetEnabled = settings.artnetenabled.get();
    snapshot.delayMs = settings.mtcArtnetDelayMs.get();
    snapshot.ltcSignal = { settings.ltcLevel.get(), settings.smpteRiseTime.get() };
    return snapshot;
}

double TimecodeReaderAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool TimecodeReaderAudioProcessor::acceptsMidi() const { return false; }
bool TimecodeReaderAudioProcessor::producesMidi() const { return false; }
bool TimecodeReaderAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* TimecodeReaderAudioProcessor::createEditor() { return new TimecodeReaderAudioProcessorEditor (*this); }
bool TimecodeReaderAudioProcessor::hasEditor() const { return true; }

int TimecodeReaderAudioProcessor::getNumPrograms() { return 1; }
int TimecodeReaderAudioProcessor::getCurrentProgram() { return 0; }
void TimecodeReaderAudioProcessor::setCurrentProgram (int) {}
const juce::String TimecodeReaderAudioProcessor::getProgramName (int) { return {}; }
void TimecodeReaderAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void TimecodeReaderAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    storedState.save (destData, std::as_const (settings).all());
}

void TimecodeReaderAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (storedState.restore (data, sizeInBytes, settings.all()))
        for (const auto* setting : settings.all())
            applyRulesOf (*setting);

    stateRestored = true;
}

//==============================================================================
OutputSettings TimecodeReaderAudioProcessor::outputSettings() noexcept
{
    return { settings.regenerate, settings.midienabled, nullptr, settings.artnetenabled, settings.midistring, settings.ip, settings.streamId, settings.mtcArtnetDelayMs };
}

LtcSignalSettings TimecodeReaderAudioProcessor::ltcSignalSettings() noexcept
{
    return { settings.ltcLevel, settings.ltcChannel, settings.smpteRiseTime };
}

void TimecodeReaderAudioProcessor::applyRulesOf (const Setting& changed)
{
    if (&changed == &settings.ip)
        outputs.setArtNetAddress (settings.ip.get());
    else if (&changed == &settings.midistring)
        outputs.followMidiDestinationNow();
}
