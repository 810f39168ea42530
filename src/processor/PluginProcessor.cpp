#include "PluginProcessor.h"

#include "../core/OffsetControl.h"
#include "../core/Saturating.h"
#include "../core/StartTime.h"
#include "../core/Timecode.h"
#include "../editor/PluginEditor.h"
#include "../outputs/SystemSocket.h"
#include "PersistedState.h"

#include <algorithm>

TimeCodeGeneratorAudioProcessor::TimeCodeGeneratorAudioProcessor (std::shared_ptr<MidiDestinations> destinations)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , clock (std::make_shared<mirelka::TimecodeGeneratorHiRes>())
    , parameters (*this, nullptr, "state", {})
    , midiDestinations (std::move (destinations))
    , artNet (std::make_unique<ArtNetSender>())
{
    setArtNetAddress (ip);
    applyFrameRate (0);
    startTimerHz (1);

    // What each output sends is its sender's business; whether it sends is the settings'.
    clock->onFullFrame = [this] (juce::uint8 frames, juce::uint8 seconds, juce::uint8 minutes, juce::uint8 hours, juce::uint8 rateIndex)
    {
        if (! midienabled)
            return;

        midiOutput.sendFullFrame ({ hours, minutes, seconds, frames }, rateIndex);

        if (const auto bits = mirelka::UserBits::unpacked (userBitsInUse))
            midiOutput.sendUserBits (*bits);
    };
    clock->onQuarterFrame = [this] (int piece, int nibble)
    {
        if (midienabled)
            midiOutput.sendQuarterFrame (piece, nibble);
    };
    clock->onFrame = [this] (juce::uint8 frames, juce::uint8 seconds, juce::uint8 minutes, juce::uint8 hours, juce::uint8 rateIndex)
    {
        if (artnetenabled)
            artNet->send (streamId, { hours, minutes, seconds, frames }, rateIndex);
    };
    clock->onLocate = [this] (juce::uint8 frames, juce::uint8 seconds, juce::uint8 minutes, juce::uint8 hours, juce::uint8 rateIndex)
    { midiOutput.sendLocate ({ hours, minutes, seconds, frames }, rateIndex); };
}

TimeCodeGeneratorAudioProcessor::~TimeCodeGeneratorAudioProcessor()
{
    stopTimer();
    cancelPendingUpdate();
    clock->stopTicking();
}

//==============================================================================
const juce::String TimeCodeGeneratorAudioProcessor::getName() const { return "MirelkaTimecode"; }

// The audio callback reads the sample rate in every block, so there is nothing to prepare.
void TimeCodeGeneratorAudioProcessor::prepareToPlay (double, int) {}
void TimeCodeGeneratorAudioProcessor::releaseResources() {}

void TimeCodeGeneratorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    buffer.clear();

    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            lastPosition = *position;

    const auto reportedSeconds = lastPosition.getTimeInSeconds();
    hostTimeSeconds = reportedSeconds.hasValue() ? *reportedSeconds : std::numeric_limits<double>::quiet_NaN();

    const auto offline = isNonRealtime();

    if (! offline)
        applyOffsetControlNotes (midiMessages);

    // The plug-in passes no MIDI on to the host.
    midiMessages.clear();

    const juce::ScopedNoDenormals noDenormals;

    const auto sampleRate = getSampleRate();
    const auto host = hostBlock (offline);
    hostFrameRate = host.frameRate.value_or (mirelka::HostFrameRate {});

    const auto test = testOfBlock (host, buffer.getNumSamples());
    const auto timecode = mirelka::timecodeOfBlock (host, { frameRateChoice.load(), followProject, offsetenabled, offsetval, still, test });
    const auto rate = timecode.rate;
    const auto rateIndex = rate.index;
    const auto position = timecode.position;
    frameRateInUse = rate;
    hostPositionMs = mirelka::Saturating::truncateToInt (timecode.hostPosition * 1000.0);

    const auto playing = timecode.source == mirelka::TimecodeSource::host;
    const auto standing = timecode.source == mirelka::TimecodeSource::still;
    const auto testing = timecode.source == mirelka::TimecodeSource::test;

    // Play after a standing transport or a test starts every output afresh, as any start
    // does; a test restarts only with its first block, and then runs on, counted in samples.
    const auto restart = testing ? test->firstBlock
                                 : jumpDetector.isRestart (position, rateIndex) || (playing && (wasStanding || wasTesting));
    wasStanding = standing;
    wasTesting = testing;

    const auto frame = mirelka::positionToLabel (position, rateIndex);
    currentFrame = frame;
    driveClock (position, rateIndex, frame, playing, standing, restart, offline);

    if (playing && sampleRate > 0.0)
        jumpDetector.blockPlayed (position, buffer.getNumSamples() / sampleRate);

    // A test moves no machine: its frames are no position of the host's.
    if (! testing)
        runMmcStep (frame, rateIndex, playing, offline);

    mirelka::LtcBlock block;
    block.hostPlaying = playing || standing || testing;
    block.holdFrame = standing;
    block.ltcenabled = ltcenabled;
    block.setRate (rate);
    block.sampleRate = sampleRate;
    block.currentFrame = frame;
    block.positionInFrames = position * block.frameRate;
    block.restart = restart;
    block.userBits = mirelka::UserBits::unpacked (userBitsInUse).value_or (mirelka::UserBits {});

    ltcEncoder.renderLtc (buffer.getNumChannels() > 0 ? buffer.getWritePointer (0) : nullptr, buffer.getNumSamples(), block);
}

std::optional<mirelka::TestBlock> TimeCodeGeneratorAudioProcessor::testOfBlock (const mirelka::HostBlock& host, int numSamples) noexcept
{
    const auto run = clock->currentTest();
    const auto sampleRate = getSampleRate();

    if (run.has_value() && host.playing)
        clock->endTest();

    if (! run.has_value() || host.playing || host.offline || ! (sampleRate > 0.0))
    {
        testRunCounted.reset();
        return std::nullopt;
    }

    const auto firstBlock = testRunCounted != run->number;

    if (firstBlock)
    {
        testRunCounted = run->number;
        testSamplesCounted = 0;
    }

    // Half a sample in, so that rounding never puts a frame's first sample in the frame before.
    const auto seconds = mirelka::frameStartMs (run->startLabel, run->rate.index) * 0.001 + ((double) testSamplesCounted + 0.5) / sampleRate;
    testSamplesCounted += numSamples;
    lastTestBlockAtMs = mirelka::TimecodeGeneratorHiRes::readingMs();
    return mirelka::TestBlock { seconds, run->rate, firstBlock };
}

void TimeCodeGeneratorAudioProcessor::driveClock (double position, mirelka::FrameRateIndex rateIndex, int frame, bool playing, bool standing, bool restart, bool offline)
{
    const auto wanted = (midienabled || artnetenabled) && ! offline;

    // Without MTC, or while the transport stands, the clock need not wake for quarter frames.
    clock->setQuarterFramesWanted (midienabled && ! standing);

    if (wanted && playing)
    {
        // The clock runs the delay behind the host; a new delay relocks it, but moves no LTC.
        const auto delayMs = mtcArtnetDelayMs.load();

        if (restart || delayMs != clockDelayMs || ! clock->isRunning())
        {
            clock->start (position * 1000.0 - delayMs, rateIndex);
            clockDelayMs = delayMs;
        }

        // Let go after the new lock, so that the first frame let go is the one it found.
        clock->hold (std::nullopt);
    }
    else if (wanted && standing)
    {
        // A move changes the label held, not when frames fall due.
        clock->hold (frame);

        if (! clock->isRunning() || clock->getFrameRate() != rateIndex)
            clock->start (position * 1000.0, rateIndex);
    }
    else if (clock->isRunning() && ! playing)
    {
        clock->stop();
    }

    // A receiver cues to each new standing position by its full frame.
    if (standing && midienabled && frame != lastStandingFullFrame)
        clock->cueFullFrame (mirelka::labelToTimecode (frame, rateIndex), rateIndex);

    lastStandingFullFrame = standing ? std::optional<int> (frame) : std::nullopt;
}

bool TimeCodeGeneratorAudioProcessor::isHostPlaying() const noexcept
{
    return lastPosition.getIsPlaying() || lastPosition.getIsRecording();
}

mirelka::HostBlock TimeCodeGeneratorAudioProcessor::hostBlock (bool offline) const noexcept
{
    mirelka::HostBlock host;
    host.playing = isHostPlaying();
    host.offline = offline;
    const auto sampleRate = getSampleRate();
    const auto timeInSamples = lastPosition.getTimeInSamples();

    // Without a sample rate there is no host time to speak of.
    if (timeInSamples.hasValue() && sampleRate > 0.0)
        host.seconds = ((double) *timeInSamples + 1.0) / sampleRate;

    if (const auto frameRate = lastPosition.getFrameRate())
        host.frameRate = mirelka::HostFrameRate { frameRate->getBaseRate(), frameRate->isDrop(), frameRate->isPullDown() };

    host.projectStartSeconds = lastPosition.getEditOriginTime().orFallback (0.0);
    return host;
}

void TimeCodeGeneratorAudioProcessor::applyOffsetControlNotes (const juce::MidiBuffer& midiMessages)
{
    for (const auto metadata : midiMessages)
    {
        const auto* data = metadata.data;

        if (metadata.numBytes < 3 || (data[0] & 0xf0) != 0x90 || data[2] == 0)
            continue;

        if (const auto newOffset = mirelka::offsetAfterControlNote (offsetval, hostPositionMs, midiControlStartVal, data[1], data[2]))
            offsetval = *newOffset;
    }
}

void TimeCodeGeneratorAudioProcessor::runMmcStep (int frame, int rateIndex, bool playing, bool offline)
{
    if (! mmcLocateTrigger.shouldLocate (offline, playing, frame) || ! mmcenabled)
        return;

    // The clock's thread sends it: a MIDI driver may take its time over a System Exclusive
    // message, and the host's audio thread must not wait for it.
    clock->locate (mirelka::labelToTimecode (frame, rateIndex), rateIndex);
}

double TimeCodeGeneratorAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool TimeCodeGeneratorAudioProcessor::acceptsMidi() const { return true; }
bool TimeCodeGeneratorAudioProcessor::producesMidi() const { return false; }
bool TimeCodeGeneratorAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* TimeCodeGeneratorAudioProcessor::createEditor()
{
    return new TimeCodeGeneratorAudioProcessorEditor (*this);
}

bool TimeCodeGeneratorAudioProcessor::hasEditor() const { return true; }

int TimeCodeGeneratorAudioProcessor::getNumPrograms() { return 1; }
int TimeCodeGeneratorAudioProcessor::getCurrentProgram() { return 0; }
void TimeCodeGeneratorAudioProcessor::setCurrentProgram (int) {}
const juce::String TimeCodeGeneratorAudioProcessor::getProgramName (int) { return {}; }
void TimeCodeGeneratorAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void TimeCodeGeneratorAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    StoredSettings settings;
    settings.ltcenabled = ltcenabled;
    settings.midienabled = midienabled;
    settings.mmcenabled = mmcenabled;
    settings.artnetenabled = artnetenabled;
    settings.midistring = midistring;
    settings.offsetenabled = offsetenabled;
    settings.offsetval = offsetval;
    settings.offsetmsf = offsetmsf;
    const auto rate = frameRateChoice.load();
    settings.fps = rate.index;
    settings.ip = ip;
    settings.streamId = streamId;
    settings.fps2997 = rate.dropFrameFlag;
    settings.clockMode = clockMode;
    settings.midiControlStartVal = midiControlStartVal;
    settings.mtcArtnetDelayMs = mtcArtnetDelayMs;
    settings.followProject = followProject;
    settings.still = still;
    settings.testStart = testStart;
    settings.userBits = userBitsText;

    const auto state = parameters.copyState().createXml();
    PersistedState::writeSettings (*state, settings);

    destData.reset();
    copyXmlToBinary (*state, destData);
}

void TimeCodeGeneratorAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = PersistedState::readBlock (data, sizeInBytes);

    if (state != nullptr && state->hasTagName (parameters.state.getType()))
    {
        parameters.replaceState (juce::ValueTree::fromXml (*state));

        const auto settings = PersistedState::readSettings (*state);
        mmcenabled = settings.mmcenabled;
        midienabled = settings.midienabled;
        ltcenabled = settings.ltcenabled;
        artnetenabled = settings.artnetenabled;
        midistring = settings.midistring;
        offsetenabled = settings.offsetenabled;
        offsetval = settings.offsetval;
        setArtNetAddress (settings.ip);
        streamId = settings.streamId;
        offsetmsf = settings.offsetmsf;
        clockMode = settings.clockMode;
        midiControlStartVal = settings.midiControlStartVal;
        mtcArtnetDelayMs = settings.mtcArtnetDelayMs;
        followProject = settings.followProject;
        still = settings.still;
        testStart = settings.testStart;
        setUserBits (settings.userBits);
        applyFrameRate (settings.fps, settings.fps2997);

        // A project opens with no test running, even one saved during a test.
        endTest();

        // A project opened and played at once sends MTC from its first block.
        followMidiDestinationNow();
    }

    stateRestored = true;
}

//==============================================================================
void TimeCodeGeneratorAudioProcessor::applyFrameRate (int index)
{
    followProject = false;
    applyFrameRate (index, mirelka::FrameRateChoice::of (index).dropFrameFlag);

    // A test run checks what a receiver reads at the rate chosen: it starts again at it.
    if (isTestRunning())
        startTest();
}

void TimeCodeGeneratorAudioProcessor::applyFrameRate (int index, bool dropFrameFlag)
{
    frameRateChoice = frameRateChoice.load().withIndex (index, dropFrameFlag);

    // While the project's rate is followed, the audio thread gives the clock its rate.
    if (! followProject)
        clock->setFrameRate (index);
}

mirelka::UserBitsReading TimeCodeGeneratorAudioProcessor::setUserBits (const juce::String& text)
{
    auto reading = mirelka::readUserBits (text.toStdString());

    if (reading.taken)
    {
        userBitsText = reading.text;
        userBitsInUse = reading.bits.has_value() ? reading.bits->packed() : 0;
    }

    return reading;
}

void TimeCodeGeneratorAudioProcessor::startTest()
{
    const auto rate = getFrameRateInUse();
    testStartedAtMs = mirelka::TimecodeGeneratorHiRes::readingMs();
    clock->startTest (mirelka::startLabel (testStart, rate.exactRateIndex), rate);
}

void TimeCodeGeneratorAudioProcessor::endTest()
{
    clock->endTest();
}

std::optional<TimeCodeGeneratorAudioProcessor::TestPosition> TimeCodeGeneratorAudioProcessor::testPositionNow() const noexcept
{
    const auto run = clock->currentTest();

    if (! run.has_value())
        return std::nullopt;

    // Half a millisecond in, so that rounding never shows the frame before the start.
    const auto elapsedMs = mirelka::TimecodeGeneratorHiRes::readingMs() - testStartedAtMs + 0.5;
    const auto seconds = (mirelka::frameStartMs (run->startLabel, run->rate.index) + elapsedMs) * 0.001;
    return TestPosition { mirelka::positionToLabel (seconds, run->rate.index), run->rate.index };
}

bool TimeCodeGeneratorAudioProcessor::ltcWaitsForHost() const noexcept
{
    // Hosts pass a block every few milliseconds while they call the callback at all.
    constexpr auto patienceMs = 500.0;
    const auto lastHeardMs = std::max (lastTestBlockAtMs.load(), testStartedAtMs);
    return isTestRunning() && ltcenabled && mirelka::TimecodeGeneratorHiRes::readingMs() - lastHeardMs > patienceMs;
}

void TimeCodeGeneratorAudioProcessor::setArtNetAddress (const juce::String& address)
{
    ip = address;
    artNet->setDestination (address);
}

void TimeCodeGeneratorAudioProcessor::chooseMidiDestination (const juce::String& name)
{
    midistring = name;
    updateMidiOutput();
}

void TimeCodeGeneratorAudioProcessor::updateMidiOutput()
{
    // The system is asked every time, also while a port is open: a destination that left
    // (a cable pulled) takes the port's subscription with it, and when it comes back,
    // often under another identifier, only a port opened anew reaches it.
    const auto devices = midiDestinations->getAvailableDevices();

    if (midiOutput.isOpen())
    {
        const auto stillListed = std::any_of (devices.begin(), devices.end(), [this] (const auto& device)
                                              { return device.identifier == midiOutput.getIdentifier(); });

        if (stillListed && midiOutput.getName() == midistring)
            return;

        // Close the old port before opening the new one: some drivers allow one client per port.
        midiOutput.exchange (nullptr).reset();
    }

    // Of several destinations with the chosen name, the last one that opens is used.
    midiOpenFailed = false;

    for (int i = devices.size(); --i >= 0;)
    {
        if (devices.getReference (i).name != midistring)
            continue;

        if (auto port = midiDestinations->openDevice (devices.getReference (i).identifier))
        {
            midiOutput.exchange (std::move (port)).reset();

            // A receiver that lost the stream relocks from a full frame.
            clock->restartMtc();
            return;
        }

        midiOpenFailed = true;
    }
}

void TimeCodeGeneratorAudioProcessor::followMidiDestinationNow()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        updateMidiOutput();
    else
        triggerAsyncUpdate();
}

void TimeCodeGeneratorAudioProcessor::handleAsyncUpdate()
{
    updateMidiOutput();
}

juce::String TimeCodeGeneratorAudioProcessor::getArtNetSendError() const
{
    const auto error = artNet->getLastSendError();
    return error != 0 ? SystemSocket::describeError (error) : juce::String();
}

void TimeCodeGeneratorAudioProcessor::timerCallback()
{
    if (auto* editor = dynamic_cast<TimeCodeGeneratorAudioProcessorEditor*> (getActiveEditor()))
        editor->refreshMidiOutputList();

    updateMidiOutput();
}
