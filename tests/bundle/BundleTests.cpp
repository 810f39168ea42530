#include "BuiltBundles.h"
#include "BundleProbe.h"
#include "LtcDecoder.h"
#include "RenderReceiving.h"
#include "Renderer.h"
#include "core/ltc/LtcEncoder.h"
#include "core/ltc/LtcSignal.h"
#include "core/timecode/Timecode.h"
#include "core/timecode/UserBits.h"
#include "support/ArtTimeCode.h"
#include "support/DecodedLtc.h"
#include "support/LibltcReader.h"
#include "support/LoopbackReceiver.h"
#include "support/LtcEdges.h"
#include "support/TimecodeText.h"

#include <gtest/gtest.h>
#include <ltc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
/** The bundle is loaded once: hosts keep a module loaded while they use it. */
const BundleDescription& description()
{
    static const auto described = []
    {
        juce::String error;
        auto result = BundleProbe::describe (builtBundles::generator, error);

        if (! result.has_value())
            ADD_FAILURE() << error;

        return result.value_or (BundleDescription {});
    }();

    return described;
}

std::unique_ptr<juce::AudioPluginInstance> createInstance()
{
    juce::String error;
    auto instance = BundleProbe::createInstance (builtBundles::generator, 48000.0, 512, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

const BundleDescription::ClassInfo* findClass (const char* category)
{
    for (const auto& c : description().classes)
        if (c.category == category)
            return &c;

    return nullptr;
}
} // namespace

TEST (Bundle, ExportsTheHostEntryPoints)
{
    juce::DynamicLibrary module (BundleProbe::findModuleBinary (builtBundles::generator).getFullPathName());

    for (const auto* name : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        EXPECT_NE (module.getFunction (name), nullptr) << name;
}

TEST (Bundle, FactoryNamesTheVendor)
{
    const auto& factory = description().factory;
    EXPECT_EQ (factory.vendor, "Mirelka");
    EXPECT_FALSE (factory.url.isEmpty());
    EXPECT_FALSE (factory.email.isEmpty());
    EXPECT_EQ (factory.flags, 16); // class information in Unicode
}

TEST (Bundle, TwoClassesWithTheIdentityHostsList)
{
    ASSERT_EQ (description().classes.size(), 2u);

    // Bytes 8..15 of both ids are the ASCII codes "Rlka" and "Avhb".
    const std::pair<const char*, const char*> classes[] = {
        { "Audio Module Class", "ABCDEF019182FAEB526C6B6141766862" },
        { "Component Controller Class", "ABCDEF011234ABCD526C6B6141766862" },
    };

    for (const auto& [category, classId] : classes)
    {
        const auto* c = findClass (category);
        ASSERT_NE (c, nullptr) << category;
        EXPECT_EQ (c->classId, classId) << category;
        EXPECT_EQ (c->name, "MirelkaTimecode");
        EXPECT_EQ (c->vendor, "Mirelka");
        EXPECT_EQ (c->version, MIRELKA_VERSION);
        EXPECT_EQ (c->subCategories, "Instrument|Synth");
        EXPECT_EQ (c->sdkVersion, "VST 3.7.2");
        EXPECT_EQ (c->classFlags, 2u); // simple mode supported, not distributable
        EXPECT_EQ (c->cardinality, 0x7FFFFFFF);
    }
}

TEST (Bundle, FreshComponentHasOneMonoOutputAndOneMidiInput)
{
    const auto& d = description();
    EXPECT_TRUE (d.audioInputs.empty());
    ASSERT_EQ (d.audioOutputs.size(), 1u);
    EXPECT_EQ (d.audioOutputs[0].channelCount, 1);
    EXPECT_EQ (d.audioOutputs[0].busType, 0);

    ASSERT_EQ (d.eventInputs.size(), 1u);
    EXPECT_EQ (d.eventInputs[0].name, "MIDI Input");
    EXPECT_EQ (d.eventInputs[0].channelCount, 16);
    EXPECT_EQ (d.eventInputs[0].busType, 0);
    EXPECT_EQ (d.eventInputs[0].flags & 1u, 1u); // active by default
    EXPECT_TRUE (d.eventOutputs.empty());
}

TEST (Bundle, AcceptsMonoAndStereoOutputOnly)
{
    const auto& layouts = description().layouts;
    ASSERT_EQ (layouts.size(), 3u);

    for (const auto& layout : layouts)
    {
        const auto expected = layout.inputChannels == 0;
        EXPECT_EQ (layout.accepted, expected) << layout.inputChannels << " in, " << layout.outputChannels << " out";
    }
}

TEST (Bundle, InstanceAnswersLikeTheProcessor)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    const auto pluginDescription = instance->getPluginDescription();
    EXPECT_EQ (instance->getName(), "MirelkaTimecode");
    EXPECT_EQ (pluginDescription.manufacturerName, "Mirelka");
    EXPECT_EQ (pluginDescription.version, MIRELKA_VERSION);
    EXPECT_TRUE (pluginDescription.isInstrument);
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (instance->getTotalNumInputChannels(), 0);
    EXPECT_TRUE (instance->hasEditor());
}

// The plug-in has no parameter of its own: a host lists only the bypass, none of JUCE's 2080
// stand-ins for MIDI controllers, and a state saved while it listed them loads unchanged.
TEST (Bundle, AHostListsOnlyTheBypassParameter)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (instance->getParameters().size(), 1);
    EXPECT_EQ (instance->getParameters()[0], instance->getBypassParameter());

    juce::MemoryBlock saved;
    ASSERT_TRUE (juce::File (MIRELKA_TEST_DATA_DIR "/saved-with-controller-parameters.state").loadFileAsData (saved));
    BundleProbe::writeComponentState (*instance, saved);
    EXPECT_EQ (BundleProbe::ownStateBlock (BundleProbe::readComponentState (*instance)), saved);
}

// The settings of a new instance, as the host sees them: in the state it saves.
TEST (Bundle, NewInstanceSavesTheDefaultSettings)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    const auto state = BundleProbe::readComponentState (*instance);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);

    const std::pair<const char*, const char*> expected[] = {
        { "ltcenabled", "0" },
        { "midienabled", "0" },
        { "mmcenabled", "0" },
        { "artnetenabled", "0" },
        { "midistring", "No MIDI" },
        { "offsetenabled", "0" },
        { "offsetval", "0" },
        { "offsetmsf", "0" },
        { "fps", "0" },
        { "ip", "127.0.0.1" },
        { "streamId", "0" },
        { "fps2997", "0" },
        { "clockMode", "0" },
        { "midiControlStartVal", "1" },
    };

    EXPECT_EQ (xml->getNumAttributes(), (int) std::size (expected));

    for (const auto& [key, value] : expected)
        EXPECT_EQ (xml->getStringAttribute (key), value) << key;
}

//==============================================================================
namespace
{
struct RenderedLtc
{
    std::vector<mirelka::DecodedLtcFrame> frames;
    std::vector<float> samples;
};

RenderedLtc renderLtc (Renderer::Options options, double fps)
{
    juce::String error;
    auto instance = BundleProbe::createInstance (builtBundles::generator, options.sampleRate, options.blockSize, error);
    EXPECT_NE (instance, nullptr) << error;

    if (instance == nullptr)
        return {};

    options.settings.set ("ltcenabled", "1");
    const auto audio = Renderer::render (*instance, options, error);
    EXPECT_TRUE (audio.has_value()) << error;

    if (! audio.has_value())
        return {};

    // Through a file, as a user would take it.
    const auto wav = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("mirelka-ltc", ".wav");
    EXPECT_TRUE (Renderer::writeWav (wav, *audio, options.sampleRate));
    auto [samples, sampleRate] = Renderer::readWavFirstChannel (wav).value_or (std::pair<std::vector<float>, double> {});
    wav.deleteFile();

    for (int channel = 1; channel < audio->getNumChannels(); ++channel)
        EXPECT_EQ (audio->getMagnitude (channel, 0, audio->getNumSamples()), 0.0f) << "channel " << channel;

    auto frames = mirelka::LtcDecoder (sampleRate / fps).decode (samples.data(), samples.size());
    return { std::move (frames), std::move (samples) };
}

} // namespace

TEST (BundleRender, LtcStartsAtOneHourAtEveryRate)
{
    for (int rateIndex = 0; rateIndex < mirelka::numFrameRates; ++rateIndex)
    {
        SCOPED_TRACE (::testing::Message() << "rate " << rateIndex);
        const auto& rate = mirelka::frameRates[(std::size_t) rateIndex];

        // Host seconds at which the timecode reaches 01:00:00:00, put on the sample grid so
        // that the first block lies within a sample after it.
        const auto realFrames = rate.dropFrame ? 107892.0 : 3600.0 * rate.nominalFps;
        Renderer::Options options;
        options.startSeconds = std::floor (realFrames / rate.exactFps * options.sampleRate) / options.sampleRate;
        options.durationSeconds = 3.0;
        options.channels = rateIndex % 2 == 0 ? 2 : 1;
        options.settings.set ("fps", juce::String (rateIndex));
        options.settings.set ("fps2997", rate.dropFrame ? "1" : "0");

        const auto ltc = renderLtc (options, rate.exactFps);
        ASSERT_GE (ltc.frames.size(), (std::size_t) (2.5 * rate.exactFps));
        EXPECT_EQ (ltc.frames.front().startSample, 0u);

        auto label = rate.dropFrame ? 108000 : 3600 * rate.nominalFps;
        const auto spf = options.sampleRate / rate.exactFps;

        for (std::size_t i = 0; i < ltc.frames.size(); ++i)
        {
            EXPECT_EQ (timecodeText (ltc.frames[i]), timecodeText (mirelka::labelToTimecode (label, rateIndex))) << "frame " << i;
            EXPECT_EQ (ltc.frames[i].dropFrame, rate.dropFrame);
            label = mirelka::advanceLabel (label, rate.dropFrame);

            if (i > 0)
            {
                EXPECT_NEAR ((double) (ltc.frames[i].startSample - ltc.frames[i - 1].startSample), spf, 1.0);
            }
        }
    }
}

// Following the project, the host's 30 fps and start time of 00:59:30:00 carry the LTC from
// the first sample on, over the chosen 24 fps: read by the project's decoder and by libltc.
TEST (BundleRender, ProjectRateAndStartAsTheHostReportsThem)
{
    Renderer::Options options;
    options.durationSeconds = 10.0;
    options.projectFrameRate = juce::AudioPlayHead::FrameRate().withBaseRate (30);
    options.projectStartSeconds = 3570.0;
    options.settings.set ("followProject", "1");

    const auto ltc = renderLtc (options, 30.0);
    ASSERT_GE (ltc.frames.size(), 299u);
    EXPECT_EQ (ltc.frames.front().startSample, 0u);
    EXPECT_EQ (timecodeText (ltc.frames.front()), "00:59:30:00");
    EXPECT_EQ (timecodeText (ltc.frames.back()), "00:59:39:29");

    // Each frame where 00:59:30:00 at sample 0 puts it, within a sample.
    const auto read = readWithLibltc (ltc.samples, 1600);

    for (const auto& [frame, time] : read)
    {
        const auto label = ((time.hours * 60 + time.mins) * 60 + time.secs) * 30 + time.frame;
        EXPECT_NEAR ((double) frame.off_start, (label - 107100) * 1600.0, 1.0) << timecodeText (time.hours, time.mins, time.secs, time.frame);
    }

    EXPECT_GE (read.size(), 295u);
}

// User bits through the real bundle, read by libltc, with its date option for a date: every
// frame carries them, and every frame's zeros are even, so that each sync word starts with
// the same edge (the project's decoder reads no frame whose zeros are odd: none is missing).
TEST (BundleRender, UserBitsAsLibltcReadsThem)
{
    struct Case
    {
        int rateIndex;
        const char* userBits;
        const char* timeZone; ///< as libltc writes it, for a date
        int yearOfCentury, month, day;
    };

    const Case cases[] = {
        { 1, "2026-12-13 +01:00", "+0100", 26, 12, 13 },
        { 2, "1999-12-31 -05:00", "-0500", 99, 12, 31 },
        { 2, "0A1B2C3D", nullptr, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.userBits);
        const auto& rate = mirelka::frameRates[(std::size_t) c.rateIndex];
        Renderer::Options options;
        options.startSeconds = 3600.0;
        options.durationSeconds = 3.0;
        options.settings.set ("fps", juce::String (c.rateIndex));
        options.settings.set ("fps2997", rate.dropFrame ? "1" : "0");
        options.settings.set ("userBits", c.userBits);

        const auto ltc = renderLtc (options, rate.exactFps);
        ASSERT_GE (ltc.frames.size(), (std::size_t) (2.5 * rate.exactFps));
        const auto bits = *mirelka::readUserBits (c.userBits).bits;

        EXPECT_EQ (framesAfterAGap (ltc.frames, options.sampleRate / rate.exactFps), std::vector<std::string> {});

        for (const auto& frame : ltc.frames)
        {
            EXPECT_EQ (frame.syncWordEdge, ltc.frames.front().syncWordEdge) << timecodeText (frame);
            EXPECT_EQ (frame.bits[(std::size_t) mirelka::LtcFlagBits::of (c.rateIndex).bgf2], c.timeZone != nullptr ? 1 : 0) << timecodeText (frame);
        }

        const auto read = readWithLibltc (ltc.samples, (int) std::lround (options.sampleRate / rate.exactFps), LTC_USE_DATE);

        for (const auto& [frame, time] : read)
        {
            const auto& f = frame.ltc;
            const std::array<int, 8> groups { (int) f.user1, (int) f.user2, (int) f.user3, (int) f.user4, (int) f.user5, (int) f.user6, (int) f.user7, (int) f.user8 };
            EXPECT_TRUE (std::equal (groups.begin(), groups.end(), bits.groups.begin()));

            if (c.timeZone != nullptr)
            {
                EXPECT_EQ ((int) time.years, c.yearOfCentury);
                EXPECT_EQ ((int) time.months, c.month);
                EXPECT_EQ ((int) time.days, c.day);
                EXPECT_STREQ (time.timezone, c.timeZone);
            }
        }

        EXPECT_GE (read.size(), (std::size_t) (2.5 * rate.exactFps));
    }
}

// The level, channel and edges as set, through the real bundle: the channels that carry the
// LTC peak at the level within 0.1 dB and hold the same samples, the other stays silent, the
// edges rise as set, and libltc reads every frame, at each level from -40 dBFS to full scale.
TEST (BundleRender, LevelChannelAndEdgesAsSet)
{
    struct Case
    {
        const char* level;
        mirelka::LtcChannel channel;
        bool smpteEdges;
        double sampleRate;
        int channels;
        std::vector<int> carrying; ///< the channels the LTC goes out on
    };

    const Case cases[] = {
        { "-40", mirelka::LtcChannel::right, true, 48000.0, 2, { 1 } },
        { "-20", mirelka::LtcChannel::both, true, 44100.0, 2, { 0, 1 } },
        { "-3.1", mirelka::LtcChannel::both, false, 96000.0, 2, { 0, 1 } },
        { "0", mirelka::LtcChannel::left, true, 192000.0, 2, { 0 } },
        // One channel carries it whatever the choice.
        { "-12.5", mirelka::LtcChannel::right, true, 48000.0, 1, { 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.level << " dBFS, channel " << (int) c.channel << " of " << c.channels << ", SMPTE edges " << c.smpteEdges << ", " << c.sampleRate << " Hz");
        Renderer::Options options;
        options.sampleRate = c.sampleRate;
        options.channels = c.channels;
        options.startSeconds = 3600.0;
        options.durationSeconds = 2.0;
        options.settings.set ("ltcenabled", "1");
        options.settings.set ("fps", "1");
        options.settings.set ("ltcLevel", c.level);
        options.settings.set ("ltcChannel", juce::String ((int) c.channel));
        options.settings.set ("smpteRiseTime", c.smpteEdges ? "1" : "0");

        juce::String error;
        auto instance = BundleProbe::createInstance (builtBundles::generator, options.sampleRate, options.blockSize, error);
        ASSERT_NE (instance, nullptr) << error;
        const auto audio = Renderer::render (*instance, options, error);
        ASSERT_TRUE (audio.has_value()) << error;

        const auto dbfs = std::stod (c.level);

        for (int channel = 0; channel < c.channels; ++channel)
        {
            const auto peak = audio->getMagnitude (channel, 0, audio->getNumSamples());

            if (std::find (c.carrying.begin(), c.carrying.end(), channel) != c.carrying.end())
            {
                EXPECT_NEAR (20.0 * std::log10 (peak), dbfs, 0.1) << "channel " << channel;
            }
            else
            {
                EXPECT_EQ (peak, 0.0f) << "channel " << channel;
            }
        }

        const auto* ltc = audio->getReadPointer (c.carrying.front());
        const std::vector<float> samples (ltc, ltc + audio->getNumSamples());

        for (const auto channel : c.carrying)
            EXPECT_TRUE (std::equal (samples.begin(), samples.end(), audio->getReadPointer (channel))) << "channel " << channel;

        // The edges as set reach the output: SMPTE's rise in 40 µs as a converter puts them
        // on the cable; the square wave's within a sample.
        const std::vector<float> aTenth (samples.begin() + (std::ptrdiff_t) (0.2 * c.sampleRate), samples.begin() + (std::ptrdiff_t) (0.3 * c.sampleRate));
        const auto edges = c.smpteEdges ? bandLimitedEdgesOf (aTenth, peakOf (aTenth)) : edgesOf (aTenth, peakOf (aTenth));
        ASSERT_GE (edges.size(), 200u);

        for (const auto& edge : edges)
        {
            if (c.smpteEdges)
                ASSERT_NEAR (1.0e6 * edge.riseSamples / c.sampleRate, 40.0, 10.0) << "edge at sample " << edge.zeroCrossing;
            else
                ASSERT_LT (edge.riseSamples, 1.0) << "edge at sample " << edge.zeroCrossing;
        }

        const auto frames = readWithLibltc (samples, (int) (c.sampleRate / 25.0));
        ASSERT_GE (frames.size(), 48u);
        auto label = 3600 * 25 + (int) (frames.front().frame.off_start / (c.sampleRate / 25.0) + 0.5);

        for (const auto& read : frames)
        {
            EXPECT_EQ (timecodeText (read.time.hours, read.time.mins, read.time.secs, read.time.frame), timecodeText (mirelka::labelToTimecode (label, 1)));
            label = mirelka::advanceLabel (label, false);
        }
    }
}

// Notes reach the plug-in through the VST3 event bus: the control octave's third note sets
// the offset's hours from its velocity (played in real time: rendering offline ignores them).
TEST (BundleRender, ControlNotesSetTheOffset)
{
    Renderer::Options options;
    options.realTime = true;
    options.startSeconds = 3600.0;
    options.durationSeconds = 2.0;
    options.settings.set ("fps", "1");
    options.settings.set ("offsetenabled", "1");
    options.events.push_back (*Renderer::parseEvent ("1:note=2/5"));

    const auto ltc = renderLtc (options, 25.0);
    ASSERT_GE (ltc.frames.size(), 48u);
    EXPECT_EQ (timecodeText (ltc.frames[24]), "01:00:00:24");
    EXPECT_EQ (timecodeText (ltc.frames.back()).substr (0, 3), "05:");
}

// Still, through the real bundle: three seconds of a standing transport carry its frame,
// played in real time (a host rendering offline has no standing transport to show).
TEST (BundleRender, StillRepeatsTheStandingFrame)
{
    Renderer::Options options;
    options.realTime = true;
    options.startPlaying = false;
    options.startSeconds = 3723.16; // 01:02:03:04
    options.durationSeconds = 3.0;
    options.settings.set ("fps", "1");
    options.settings.set ("still", "1");

    const auto ltc = renderLtc (options, 25.0);
    ASSERT_GE (ltc.frames.size(), 74u);
    EXPECT_EQ (ltc.frames.front().startSample, 0u);

    for (const auto& frame : ltc.frames)
        EXPECT_EQ (timecodeText (frame), "01:02:03:04");
}

TEST (BundleRender, LocateAndLoopResyncOnTheirFrameBoundary)
{
    Renderer::Options options;
    options.startSeconds = 3600.0;
    options.durationSeconds = 3.0;
    options.settings.set ("fps", "1");
    options.events.push_back (*Renderer::parseEvent ("1:locate=7200.5")); // half a frame into 02:00:00:12
    options.events.push_back (*Renderer::parseEvent ("2:locate=3600")); // a loop back to the start

    const auto ltc = renderLtc (options, 25.0);
    std::vector<std::pair<std::size_t, std::string>> starts;

    for (const auto& frame : ltc.frames)
        starts.emplace_back (frame.startSample, timecodeText (frame));

    const auto find = [&starts] (const std::string& time)
    {
        return std::find_if (starts.begin(), starts.end(), [&time] (const auto& s)
                             { return s.second == time; });
    };

    const auto afterLocate = find ("02:00:00:13");
    ASSERT_NE (afterLocate, starts.end());
    EXPECT_NEAR ((double) afterLocate->first, 48000.0 + 960.0, 1.0);
    EXPECT_EQ (std::prev (afterLocate)->second, "01:00:00:24"); // the last frame ends at the locate

    const auto afterLoop = std::find_if (afterLocate, starts.end(), [] (const auto& s)
                                         { return s.second == "01:00:00:00"; });
    ASSERT_NE (afterLoop, starts.end());
    EXPECT_NEAR ((double) afterLoop->first, 96000.0, 1.0);

    // Between the jumps the frames follow each other without a gap.
    for (auto it = std::next (afterLocate); it != afterLoop; ++it)
        EXPECT_EQ (it->first - std::prev (it)->first, 1920u);
}

TEST (BundleRender, RestoredRateChangesTheStreamCleanly)
{
    Renderer::Options options;
    options.startSeconds = 3600.0;
    options.durationSeconds = 2.0;
    options.settings.set ("fps", "1");
    options.events.push_back (*Renderer::parseEvent ("1:set=fps=3"));

    const auto before = renderLtc (options, 25.0);
    std::size_t framesAt25 = 0;

    for (const auto& frame : before.frames)
        if (frame.startSample < 48000)
            ++framesAt25;

    EXPECT_EQ (framesAt25, 25u); // a whole second, up to the change

    // From the change on, 30 fps frames from 01:00:01:00, on the boundary at once.
    const std::vector<float> after (before.samples.begin() + 48000, before.samples.end());
    const auto frames = mirelka::LtcDecoder (1600.0).decode (after.data(), after.size());
    ASSERT_GE (frames.size(), 29u);
    EXPECT_EQ (frames.front().startSample, 0u);
    EXPECT_EQ (timecodeText (frames.front()), "01:00:01:00");
    EXPECT_EQ (timecodeText (frames[29 - 1]), "01:00:01:28");
}

TEST (BundleRender, StateSavedThroughTheHostRestoresIntoANewInstance)
{
    auto first = createInstance();
    auto second = createInstance();
    ASSERT_TRUE (first != nullptr && second != nullptr);

    juce::StringPairArray settings;
    settings.set ("ltcenabled", "1");
    settings.set ("midistring", "Desk & Lights");
    settings.set ("offsetenabled", "1");
    settings.set ("offsetval", "-3723160");
    settings.set ("fps", "2");
    settings.set ("fps2997", "1");
    settings.set ("ip", "10.0.0.255");
    settings.set ("streamId", "200");
    settings.set ("midiControlStartVal", "11");
    ASSERT_TRUE (Renderer::changeSettings (*first, settings));

    const auto saved = BundleProbe::readComponentState (*first);
    BundleProbe::writeComponentState (*second, saved);
    const auto restored = BundleProbe::readComponentState (*second);

    const auto savedXml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    const auto restoredXml = juce::AudioProcessor::getXmlFromBinary (restored.getData(), (int) restored.getSize());
    ASSERT_TRUE (savedXml != nullptr && restoredXml != nullptr);
    EXPECT_TRUE (restoredXml->isEquivalentTo (savedXml.get(), false));

    for (const auto& key : settings.getAllKeys())
        EXPECT_EQ (restoredXml->getStringAttribute (key), settings[key]) << key;
}

// The host plays in real time; Art-Net packets arriving on loopback are timed against the
// moment the transport reached each frame's start. The delay moves them by its value.
TEST (BundleRender, ArtNetLeavesTheDelayAfterEachFrameStart)
{
    for (const auto delayMs : { 0, 40, -25 })
    {
        SCOPED_TRACE (::testing::Message() << "delay " << delayMs << " ms");
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);

        LoopbackReceiver receiver ("127.0.0.16");
        ASSERT_TRUE (receiver.isBound());

        Renderer::Options options;
        options.realTime = true;
        options.startSeconds = 3600.0;
        options.durationSeconds = 1.5;
        options.settings.set ("artnetenabled", "1");
        options.settings.set ("ip", "127.0.0.16");
        options.settings.set ("fps", "1");
        options.settings.set ("mtcArtnetDelayMs", juce::String (delayMs));

        const auto [rendered, error, report, packets] = renderReceiving (*instance, options, receiver);
        ASSERT_TRUE (rendered.has_value()) << error;

        // Each frame in its own packet, from the one the first sample starts (within a
        // sample of its start, as the delay moves it) or else the next, to well before the end.
        const auto firstLabel = (int) std::ceil ((options.startSeconds + 1.0 / options.sampleRate - delayMs / 1000.0) * 25.0 - 25.0 / options.sampleRate * (1.0 + 1.0e-6));
        ASSERT_GE (packets.size(), 33u);
        std::vector<double> afterFrameStart;

        for (std::size_t i = 0; i < packets.size(); ++i)
        {
            const auto packet = readArtTimeCode (packets[i].bytes);
            ASSERT_TRUE (packet.has_value()) << "packet " << i;
            EXPECT_EQ (packet->type, 1);
            EXPECT_EQ (packet->label(), firstLabel + (int) i) << "packet " << i;

            // The plug-in reads sample s as host time (s + 1) / rate: the transport reaches a
            // frame start one sample before that many seconds have passed.
            const auto frameStartSeconds = packet->label() / 25.0;
            const auto reachedMs = report.startedMs + (frameStartSeconds - options.startSeconds) * 1000.0 - 1000.0 / options.sampleRate;
            afterFrameStart.push_back (packets[i].atMs - reachedMs);
        }

        std::sort (afterFrameStart.begin(), afterFrameStart.end());
        const auto median = afterFrameStart[afterFrameStart.size() / 2];
        RecordProperty ("median_ms_at_delay_" + std::to_string (delayMs), juce::String (median, 3).toStdString());
        // Room for a busy machine waking the receiving thread late; a frame late is 40 ms.
        EXPECT_NEAR (median, delayMs, 5.0);
    }
}
