// What the plug-ins did in Ardour, as scripts/test-hosts.sh ran them there (headless, on
// its Dummy backend, driven by tests/hosts/ardour.lua) and left the results in the folder
// MIRELKA_HOST_RUN_DIR names: the plug-ins as Ardour lists them, the WAVs Ardour's export
// wrote, read by the project's decoder and by libltc, and the state blocks Ardour stored.
#include "Renderer.h"
#include "support/LibltcReader.h"
#include "support/LtcTransport.h"
#include "support/TimecodeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
juce::File runDirectory()
{
    const auto* dir = std::getenv ("MIRELKA_HOST_RUN_DIR");
    return juce::File (dir != nullptr ? juce::String (dir) : juce::String());
}

juce::File resultFile (const char* name)
{
    return runDirectory().getChildFile (name);
}

/** The first channel of a WAV the run left, and its sample rate. */
std::pair<std::vector<float>, double> wavNamed (const char* name)
{
    auto read = Renderer::readWavFirstChannel (resultFile (name));
    EXPECT_TRUE (read.has_value()) << resultFile (name).getFullPathName() << " is no WAV the run left";
    return read.value_or (std::pair<std::vector<float>, double> {});
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
    return bytes;
}

// Ardour's own scan lists the generator as an instrument and the reader as an effect, each
// with the name and vendor the bundles give and the channels of its default layout.
TEST (ArdourListed, BothPluginsAsArdourScansThem)
{
    std::ifstream listed (resultFile ("listed.txt").getFullPathName().toStdString());
    ASSERT_TRUE (listed.good());
    std::vector<std::string> lines;

    for (std::string line; std::getline (listed, line);)
        if (line.rfind ("plugin\t", 0) == 0)
            lines.push_back (line.substr (7));

    EXPECT_EQ (lines, (std::vector<std::string> { "MirelkaTimecode\tMirelka\tInstrument|Synth\tinstrument\t0 in\t1 out", "MirelkaTimecode Reader\tMirelka\tFx\teffect\t1 in\t1 out" }));
}

/** Checks LTC exported from 01:00:00:00 on Ardour's timeline (3600 s) for ten seconds at a
    rate: every whole frame in the file reads, by the project's decoder and by libltc alike,
    the label of the frame that the timeline's position holds there, and begins at the
    sample where that frame begins on the timeline, within a sample. At 29.97 fps the
    timeline's 3600 s falls inside a frame, whose rest the file begins with.
*/
void expectEveryFrameWhereItsPositionCallsFor (const char* file, mirelka::FrameRateIndex rate)
{
    SCOPED_TRACE (file);
    constexpr double rangeStartSeconds = 3600.0, rangeSeconds = 10.0;
    const auto [samples, sampleRate] = wavNamed (file);
    const auto& frameRate = mirelka::frameRates[(std::size_t) rate];
    const auto firstWholeFrame = (int) std::ceil (rangeStartSeconds * frameRate.exactFps - 1e-9);
    const mirelka::Transport expected { sampleRate, rate, (double) firstWholeFrame };
    const auto startOf = [&] (int realFrame)
    { return ((double) realFrame / frameRate.exactFps - rangeStartSeconds) * sampleRate; };

    const auto frames = expected.decode (samples);
    const auto wholeFrames = (std::size_t) std::floor ((rangeStartSeconds + rangeSeconds) * frameRate.exactFps) - (std::size_t) firstWholeFrame;
    ASSERT_EQ (frames.size(), wholeFrames) << "every whole frame of the ten seconds";

    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        const auto realFrame = firstWholeFrame + (int) i;
        const auto label = mirelka::labelToTimecode (frameRate.dropFrame ? mirelka::toDropFrameLabel (realFrame) : realFrame, rate);
        ASSERT_EQ (timecodeText (frames[i]), timecodeText (label.hours, label.minutes, label.seconds, label.frames)) << "frame " << i;
        ASSERT_NEAR ((double) frames[i].startSample, startOf (realFrame), 2.0) << "frame " << i;
        ASSERT_EQ (frames[i].dropFrame, frameRate.dropFrame);
    }

    const auto libltc = readWithLibltc (samples, (int) expected.samplesPerFrame());
    ASSERT_EQ (libltc.size(), frames.size());

    for (std::size_t i = 0; i < libltc.size(); ++i)
        ASSERT_EQ (timecodeText (libltc[i].time.hours, libltc[i].time.mins, libltc[i].time.secs, libltc[i].time.frame), timecodeText (frames[i])) << "frame " << i;
}
} // namespace

// The generator on an instrument track at a rate chosen, exported by Ardour from a range
// that starts at 01:00:00:00 on its timeline.
TEST (ArdourExport, EveryFrameAtTheSampleItsPositionCallsFor)
{
    expectEveryFrameWhereItsPositionCallsFor ("export-25.wav", 1);
    expectEveryFrameWhereItsPositionCallsFor ("export-29.97df.wav", 2);
}

// Following the project, the generator takes the session's timecode format as its rate:
// 30 fps, and 29.97 drop-frame with its flag.
TEST (ArdourProject, TheSessionsTimecodeFormatIsTheRate)
{
    expectEveryFrameWhereItsPositionCallsFor ("project-30.wav", 3);
    expectEveryFrameWhereItsPositionCallsFor ("project-29.97df.wav", 2);
}

// Settings given through the state, the session saved, closed and opened again: the plug-in
// returns the very block it was given; a fresh instance returns the fresh 273-byte block.
TEST (ArdourState, TheBlockComesBackByteForByte)
{
    EXPECT_EQ (bytesOf (resultFile ("state-returned.state")), bytesOf (resultFile ("state-given.state")));

    const auto fresh = bytesOf (resultFile ("state-fresh.state"));
    EXPECT_EQ (fresh.getSize(), 273u);
    EXPECT_EQ (fresh, bytesOf (juce::File (MIRELKA_TEST_DATA_DIR "/fresh-instance.state")));
}
