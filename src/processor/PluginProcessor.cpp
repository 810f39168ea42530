#include "PluginProcessor.h"

#include "../core/timecode/OffsetControl.h"
#include "../core/timecode/Saturating.h"
#include "../core/timecode/StartTime.h"
#include "../core/timecode/Timecode.h"

#include <algorithm>
#include <utility>

TimeCodeGeneratorAudioProcessor::TimeCodeGeneratorAudioProcessor (std::shared_ptr<MidiDestinations> destinations)
    : TimecodePlugin (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true), settings, std::move (destinations))
{
    applyEveryRule();
}

//==============================================================================
const juce::String TimeCodeGeneratorAudioProcessor::getName() const { return "MirelkaTimecode"; }

void TimeCodeGeneratorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    buffer.clear();

    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            lastPosition = *position;

    const auto reportedSeconds = lastPosition.getTimeInSeconds();
    // What the window shows is published value by value: none is read together with another.
    hostTimeSeconds.store (reportedSeconds.hasValue() ? *reportedSeconds : std::numeric_limits<double>::quiet_NaN(), std::memory_order_relaxed);

    const auto offline = isNonRealtime();

    if (! offline)
        applyOffsetControlNotes (midiMessages);

    // The plug-in passes no MIDI on to the host.
    midiMessages.clear();

    const juce::ScopedNoDenormals noDenormals;

    mirelka::EngineBlock block;
    block.host = hostBlock (offline);
    block.sampleRate = getSampleRate();
    block.numSamples = buffer.getNumSamples();
    block.readClockMs = &mirelka::TimecodeGeneratorHiRes::readingMs;
    // The run is read again only when one was started since; one being started right now
    // is the next block's.
    const auto& testRun = outputs.clock().testRun();

    if (testRun.starts() != testRunSeen.number)
        if (const auto run = testRun.lastStarted())
            testRunSeen = *run;

    block.test = testRun.isOn (testRunSeen) ? std::optional (testRunSeen) : std::nullopt;
    hostFrameRate.store (block.host.frameRate.value_or (mirelka::HostFrameRate {}), std::memory_order_relaxed);

    const auto& decisions = engine.decide (block, engineSettings());
    hostPositionMs.store (decisions.hostPositionMs, std::memory_order_relaxed);
    currentFrame.store (decisions.frame, std::memory_order_relaxed);

    // The host's play ends the run the block saw, before the clock takes the host's plan.
    if (decisions.endsTest)
        outputs.clock().endTestOfBlock (*block.test);

    if (decisions.rendersTest)
        lastTestBlockAtMs = mirelka::TimecodeGeneratorHiRes::readingMs();

    carryOut (decisions, buffer, true);
}

mirelka::EngineSettings TimeCodeGeneratorAudioProcessor::engineSettings() const noexcept
{
    mirelka::EngineSettings snapshot;
    snapshot.chosenRate = frameRateChoice.load();
    snapshot.followProject = settings.followProject.get();
    snapshot.offsetenabled = settings.offsetenabled.get();
    snapshot.offsetval = settings.offsetval.get();
    snapshot.still = settings.still.get();
    snapshot.ltcenabled = settings.ltcenabled.get();
    const auto on = outputs.outputsOn();
    snapshot.clockOutputsOn = on.any;
    snapshot.mtcOn = on.mtc;
    snapshot.mmcenabled = settings.mmcenabled.get();
    snapshot.mtcArtnetDelayMs = settings.mtcArtnetDelayMs.get();
    snapshot.userBits = mirelka::UserBits::unpacked (outputs.getUserBits()).value_or (mirelka::UserBits {});
    snapshot.ltcSignal = { settings.ltcLevel.get(), settings.smpteRiseTime.get() };
    return snapshot;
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

        // A note counts from the offset as it reads it; one typed meanwhile wins.
        const auto offset = settings.offsetval.get();

        if (const auto newOffset = mirelka::offsetAfterControlNote (offset, engine.lastHostPositionMs(), settings.midiControlStartVal.get(), data[1], data[2]))
            settings.offsetval.replace (offset, *newOffset);
    }
}

//==============================================================================
void TimeCodeGeneratorAudioProcessor::applyRulesOf (const Setting& changed)
{
    TimecodePlugin::applyRulesOf (changed);

    if (&changed == &settings.userBits)
    {
        const auto bits = mirelka::readUserBits (settings.userBits.get().toStdString()).bits;
        outputs.setUserBits (bits.has_value() ? bits->packed() : 0);
    }
    else if (&changed == &settings.fps || &changed == &settings.fps2997 || &changed == &settings.followProject)
        rateChanged();
}

void TimeCodeGeneratorAudioProcessor::rateChanged()
{
    // The index decides the drop-frame numbering of every output: a stored project whose
    // flag disagrees with its index would have LTC count one way and MTC and Art-Net the
    // other. It is stored as the index says from then on. An index outside the six keeps
    // the flag it came with, as it keeps the exact rate.
    const auto index = settings.fps.get();

    if (mirelka::isValidFrameRateIndex (index))
        settings.fps2997.set (mirelka::FrameRateChoice::of (index).dropFrameFlag);

    // Never on the audio thread. The window and a restore on another thread may both move
    // the rate; each move keeps the exact rate of the choice it replaced, so it is exchanged
    // against that choice and tried again only when the other thread moved it in between.
    auto before = frameRateChoice.load();

    while (! frameRateChoice.compare_exchange_weak (before, before.withIndex (index, settings.fps2997.get())))
    {
    }
}

void TimeCodeGeneratorAudioProcessor::restartTestIfRateChanged (const Setting& changed)
{
    if ((&changed == &settings.fps || &changed == &settings.fps2997 || &changed == &settings.followProject) && isTestRunning())
        startTest();
}

void TimeCodeGeneratorAudioProcessor::chooseFrameRate (int index)
{
    settings.fps.set (index);
    settings.fps2997.set (mirelka::FrameRateChoice::of (index).dropFrameFlag);
    settings.followProject.set (false);
    rateChanged();
    restartTestIfRateChanged (settings.fps);
}

mirelka::FrameRateChoice TimeCodeGeneratorAudioProcessor::getFrameRateInUse() const noexcept
{
    // The host's rate is published with a base rate of 0 when it reported none.
    const auto hostRate = hostFrameRate.load();
    const auto reported = hostRate.baseFps != 0 ? std::optional<mirelka::HostFrameRate> (hostRate) : std::nullopt;
    const auto followed = mirelka::followedHostRate (reported, settings.followProject.get());
    return followed.has_value() ? mirelka::FrameRateChoice::of (*followed) : frameRateChoice.load();
}

void TimeCodeGeneratorAudioProcessor::startTest()
{
    // MTC and Art-Net leave at once, also from a host that passes no audio block now.
    const auto rate = getFrameRateInUse();
    outputs.clock().startTest (mirelka::startLabel (settings.testStart.get(), rate.exactRateIndex), rate);
}

void TimeCodeGeneratorAudioProcessor::endTest()
{
    // The outputs stop as at a host stop; the next audio block holds a still frame again.
    outputs.clock().endTest();
}

std::optional<TimeCodeGeneratorAudioProcessor::TestPosition> TimeCodeGeneratorAudioProcessor::testPositionNow() const noexcept
{
    const auto run = outputs.clock().testRun().current();

    if (! run.has_value())
        return std::nullopt;

    return TestPosition { run->labelAt (mirelka::TimecodeGeneratorHiRes::readingMs()), run->rate.index };
}

bool TimeCodeGeneratorAudioProcessor::ltcWaitsForHost() const noexcept
{
    const auto run = outputs.clock().testRun().current();

    // Hosts pass a block every few milliseconds while they call the callback at all.
    constexpr auto patienceMs = 500.0;
    const auto lastHeardMs = run.has_value() ? std::max (lastTestBlockAtMs.load(), run->startedAtMs) : 0.0;
    return run.has_value() && settings.ltcenabled.get() && mirelka::TimecodeGeneratorHiRes::readingMs() - lastHeardMs > patienceMs;
}
