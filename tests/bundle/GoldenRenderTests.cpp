// LTC rendered through the built bundle, compared bit for bit with renders kept in
// tests/data/golden-ltc-renders.txt: per scenario, what the project's decoder reads of the
// render's first channel (its first and last frame and how many), so that a change says
// what changed, and a hash of every sample of every channel. The renders change only when
// the output is meant to change; a failure prints the lines the file would hold now.
#include "BuiltBundles.h"
#include "BundleProbe.h"
#include "Renderer.h"

#include "LtcDecoder.h"
#include "core/timecode/Timecode.h"
#include "support/TimecodeText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iomanip>
#include <map>
#include <sstream>

namespace
{
struct Scenario
{
    std::string name;
    Renderer::Options options;
};

Renderer::Options ltcAt (int rateIndex, double startSeconds, double durationSeconds)
{
    Renderer::Options options;
    options.startSeconds = startSeconds;
    options.durationSeconds = durationSeconds;
    options.settings.set ("ltcenabled", "1");
    options.settings.set ("fps", juce::String (rateIndex));
    options.settings.set ("fps2997", rateIndex == 2 ? "1" : "0");
    return options;
}

Renderer::Options withEvents (Renderer::Options options, std::initializer_list<const char*> events)
{
    for (const auto* event : events)
        options.events.push_back (*Renderer::parseEvent (event));

    return options;
}

Renderer::Options withSettings (Renderer::Options options, std::initializer_list<std::pair<const char*, const char*>> settings)
{
    for (const auto& [key, value] : settings)
        options.settings.set (key, value);

    return options;
}

std::vector<Scenario> scenarios()
{
    std::vector<Scenario> all;

    for (int rateIndex = 0; rateIndex < 6; ++rateIndex)
        all.push_back ({ "rate-" + std::to_string (rateIndex), ltcAt (rateIndex, 3599.5, 2.0) });

    auto oddBlocks = ltcAt (2, 600.0, 2.0);
    oddBlocks.sampleRate = 44100.0;
    oddBlocks.blockSize = 333;
    oddBlocks.channels = 1;
    all.push_back ({ "rate-2-44100-mono-blocks-of-333", oddBlocks });

    all.push_back ({ "offset-earlier", withSettings (ltcAt (1, 3600.0, 2.0), { { "offsetenabled", "1" }, { "offsetval", "-1500" } }) });
    all.push_back ({ "offset-later-23.976", withSettings (ltcAt (4, 3600.0, 2.0), { { "offsetenabled", "1" }, { "offsetval", "61000" } }) });
    all.push_back ({ "locate-and-loop", withEvents (ltcAt (1, 3600.0, 3.0), { "1:locate=7200.5", "2:locate=3600" }) });
    all.push_back ({ "stop-and-play", withEvents (ltcAt (3, 3600.0, 3.0), { "1:stop", "1.5:locate=100", "2:play" }) });

    auto still = withEvents (ltcAt (1, 3723.16, 3.0), { "1:locate=100", "2:play" });
    still.startPlaying = false;
    still.realTime = true; // a host rendering offline has no standing transport
    still.settings.set ("still", "1");
    all.push_back ({ "still-locate-then-play", still });

    auto project = withEvents (ltcAt (0, 0.0, 3.0), { "1:rate=30/drop/pulldown", "2:rate=25" });
    project.projectFrameRate = juce::AudioPlayHead::FrameRate().withBaseRate (30);
    project.projectStartSeconds = 3570.0;
    project.settings.set ("followProject", "1");
    all.push_back ({ "project-rate-changes", project });

    all.push_back ({ "user-bits-hex", withSettings (ltcAt (2, 3600.0, 2.0), { { "userBits", "0A1B2C3D" } }) });
    all.push_back ({ "user-bits-date", withSettings (ltcAt (1, 3600.0, 2.0), { { "userBits", "2026-12-13 +01:00" } }) });
    return all;
}

/** FNV-1a over the bit patterns of every sample, channel after channel. */
std::string hashOf (const juce::AudioBuffer<float>& audio)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            std::uint32_t bits;
            const auto sample = audio.getSample (channel, i);
            std::memcpy (&bits, &sample, sizeof (bits));

            for (int byte = 0; byte < 4; ++byte)
                hash = (hash ^ ((bits >> (8 * byte)) & 0xff)) * 0x100000001b3ull;
        }
    }

    std::ostringstream text;
    text << std::hex << std::setw (16) << std::setfill ('0') << hash;
    return text.str();
}

/** The first and last frame the project's decoder reads of the first channel, at the rate
    the scenario starts with, and how many frames it reads.
*/
std::string framesReadIn (const juce::AudioBuffer<float>& audio, const Scenario& scenario)
{
    const auto rate = mirelka::frameRateOrThirty (scenario.options.settings.getValue ("fps", "0").getIntValue());
    const auto frames = mirelka::LtcDecoder (scenario.options.sampleRate / rate.exactFps).decode (audio.getReadPointer (0), (std::size_t) audio.getNumSamples());

    if (frames.empty())
        return "no frames";

    return timecodeText (frames.front()) + " to " + timecodeText (frames.back()) + ", " + std::to_string (frames.size()) + " frames";
}

/** Each scenario's line of the golden file, after its name. */
std::map<std::string, std::string> goldenRenders()
{
    std::map<std::string, std::string> renders;
    juce::StringArray lines;
    juce::File (MIRELKA_TEST_DATA_DIR "/golden-ltc-renders.txt").readLines (lines);

    for (const auto& line : lines)
        if (line.isNotEmpty() && ! line.startsWith ("#"))
            renders[line.upToFirstOccurrenceOf (" ", false, false).toStdString()] = line.fromFirstOccurrenceOf (" ", false, false).toStdString();

    return renders;
}
} // namespace

TEST (BundleGolden, LtcRendersAsBefore)
{
    const auto golden = goldenRenders();
    std::string linesNow;

    for (const auto& scenario : scenarios())
    {
        SCOPED_TRACE (scenario.name);
        juce::String error;
        auto instance = BundleProbe::createInstance (builtBundles::generator, scenario.options.sampleRate, scenario.options.blockSize, error);
        ASSERT_NE (instance, nullptr) << error;

        const auto audio = Renderer::render (*instance, scenario.options, error);
        ASSERT_TRUE (audio.has_value()) << error;
        ASSERT_GT (audio->getMagnitude (0, 0, audio->getNumSamples()), 0.5f) << "the render carries LTC";

        const auto render = framesReadIn (*audio, scenario) + " " + hashOf (*audio);
        linesNow += scenario.name + " " + render + "\n";
        const auto expected = golden.find (scenario.name);
        ASSERT_TRUE (expected != golden.end()) << "no golden render";
        EXPECT_EQ (render, expected->second) << "differs from the golden render";
    }

    EXPECT_EQ (golden.size(), scenarios().size()) << "every golden render has its scenario";

    if (::testing::Test::HasFailure())
        std::cout << "The renders now:\n"
                  << linesNow;
}
