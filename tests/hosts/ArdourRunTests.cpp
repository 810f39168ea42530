// What the plug-ins did in Ardour, as scripts/test-hosts.sh ran them there (headless, on
// its Dummy backend, driven by tests/hosts/ardour.lua) and left the results in the folder
// MIRELKA_HOST_RUN_DIR names: the plug-ins as Ardour lists them, the WAVs Ardour's export
// wrote, read by the project's decoder and by libltc, and the state blocks Ardour stored.
#include "Renderer.h"
#include "support/LibltcReader.h"
#include "support/LtcTransport.h"
#include "support/TimecodeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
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

/** A frame's label at 25 fps. */
int labelOf (const mirelka::DecodedLtcFrame& frame) { return ((frame.hours * 60 + frame.minutes) * 60 + frame.seconds) * 25 + frame.frames; }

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
/** One Art-Net packet as the receiver saved it: its label (at 25 fps) and when it arrived. */
struct Received
{
    int label = 0;
    double atSeconds = 0;
};

std::vector<Received> packetsIn (const char* name)
{
    std::ifstream saved (resultFile (name).getFullPathName().toStdString());
    EXPECT_TRUE (saved.good()) << name;
    std::vector<Received> packets;

    for (Received packet; saved >> packet.label >> packet.atSeconds;)
        packets.push_back (packet);

    return packets;
}

/** The 25 fps frame that holds the transport's position where a roll stopped. */
int stopFrameOf (const char* name)
{
    std::ifstream stop (resultFile (name).getFullPathName().toStdString());
    long long samples = -1;
    stop >> samples;
    EXPECT_GE (samples, 0) << name << " says nowhere the transport stopped";
    return (int) std::floor ((double) samples / 48000.0 * 25.0);
}

/** The median of the gaps between packets that follow each other, in milliseconds. */
double medianGapMs (const std::vector<Received>& packets)
{
    std::vector<double> gaps;

    for (std::size_t i = 1; i < packets.size(); ++i)
        gaps.push_back (1000.0 * (packets[i].atSeconds - packets[i - 1].atSeconds));

    std::sort (gaps.begin(), gaps.end());
    return gaps.empty() ? 0.0 : gaps[gaps.size() / 2];
}

/** LTC at 25 fps recorded in real time: its frames, which must follow each other a frame
    apart, and their number.
*/
std::vector<mirelka::DecodedLtcFrame> recordedFrames (const char* file)
{
    const auto [samples, sampleRate] = wavNamed (file);
    const mirelka::Transport at25 { sampleRate, 1, 0.0 };
    const auto frames = at25.decode (samples);

    for (std::size_t i = 1; i < frames.size(); ++i)
    {
        EXPECT_EQ (labelOf (frames[i]), labelOf (frames[i - 1]) + 1) << file << ": after " << timecodeText (frames[i - 1]);
        EXPECT_NEAR ((double) (frames[i].startSample - frames[i - 1].startSample), at25.samplesPerFrame(), 1.0) << file << ": " << timecodeText (frames[i]);
    }

    return frames;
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
// 30 fps, and 29.97 drop-frame with its flag. Ardour reports no start time: with its
// timecode offset set, the timecode is still the timeline's.
TEST (ArdourProject, TheSessionsTimecodeFormatIsTheRate)
{
    expectEveryFrameWhereItsPositionCallsFor ("project-30.wav", 3);
    expectEveryFrameWhereItsPositionCallsFor ("project-29.97df.wav", 2);
    expectEveryFrameWhereItsPositionCallsFor ("project-30-offset.wav", 3);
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

// The generator rolled in real time on Ardour's Dummy backend from 01:00:00:00, located to
// 02:00:00:00 three seconds in while rolling, and recorded on a second track (Ardour ends a
// recording at a locate: a second take records from the new place). Each take reads frame
// after frame, a frame's length apart; the second one from the new place.
TEST (ArdourRoll, TheLtcRecordedReadsOnFromEachPlace)
{
    const auto before = recordedFrames ("roll-before-locate.wav");
    ASSERT_GE (before.size(), 60u);
    EXPECT_EQ (timecodeText (before.front()), "01:00:00:00");
    EXPECT_LT (before.front().startSample, 1920u);

    const auto after = recordedFrames ("roll-after-locate.wav");
    ASSERT_GE (after.size(), 60u);
    EXPECT_GE (labelOf (after.front()), 180000) << timecodeText (after.front());
    EXPECT_LE (labelOf (after.front()), 180000 + 25) << timecodeText (after.front());
    std::cout << "recorded: " << before.size() << " frames from " << timecodeText (before.front()) << " at sample " << before.front().startSample << ", then "
              << after.size() << " from " << timecodeText (after.front()) << " at sample " << after.front().startSample << "\n";
}

// Art-Net from the same roll, as a desk on loopback receives it: one packet a frame, each
// label the one after the last, but at the locate, where the next is 02:00:00:00; after
// the stop, nothing more (Still off), the last packet the frame the transport stopped in
// or, as the stop takes a block to arrive, the one after it.
TEST (ArdourRoll, ArtNetRunsFrameByFrameAndStopsWithTheTransport)
{
    const auto packets = packetsIn ("roll.received");
    ASSERT_GE (packets.size(), 140u);
    EXPECT_EQ (packets.front().label, 90000);
    std::vector<std::pair<int, int>> jumps;

    for (std::size_t i = 1; i < packets.size(); ++i)
        if (packets[i].label != packets[i - 1].label + 1)
            jumps.emplace_back (packets[i - 1].label, packets[i].label);

    ASSERT_EQ (jumps.size(), 1u);
    EXPECT_EQ (jumps[0].second, 180000);

    const auto stopFrame = stopFrameOf ("roll.received.stop");
    EXPECT_GE (packets.back().label, stopFrame);
    EXPECT_LE (packets.back().label, stopFrame + 1);
    EXPECT_NEAR (medianGapMs (packets), 40.0, 2.0);
    std::cout << "Art-Net while rolling: " << packets.size() << " packets, median gap " << medianGapMs (packets) << " ms, the last " << packets.back().label
              << " with the stop in frame " << stopFrame << "\n";
}

// With Still, the frame the transport stopped in goes on going out, a packet a frame.
TEST (ArdourRoll, StillKeepsTheStopsFrameGoing)
{
    const auto packets = packetsIn ("still.received");
    ASSERT_GE (packets.size(), 60u);
    const auto last = packets.back().label;
    const auto held = std::find_if (packets.rbegin(), packets.rend(), [last] (const Received& packet)
                                    { return packet.label != last; })
                      - packets.rbegin();
    const auto stopFrame = stopFrameOf ("still.received.stop");

    EXPECT_GE (held, 20) << "packets of the stop's frame after the stop";
    EXPECT_GE (last, stopFrame);
    EXPECT_LE (last, stopFrame + 1);
    EXPECT_NEAR (medianGapMs ({ packets.end() - held, packets.end() }), 40.0, 2.0);
    std::cout << "Still: " << held << " packets of frame " << last << " after the stop in frame " << stopFrame << "\n";
}

// The reader on a track that hears the generator's: its regenerated LTC, exported by Ardour,
// carries once it locked (within a second and a half) the generator's every frame where
// the generator's own frame begins on the timeline, to the end of the range.
TEST (ArdourReader, TheRegeneratedLtcIsTheGeneratorsFrameForFrame)
{
    const auto [samples, sampleRate] = wavNamed ("reader-export.wav");
    const mirelka::Transport at25 { sampleRate, 1, 90000.0 };
    const auto frames = at25.decode (samples);
    ASSERT_GE (frames.size(), 250u - 38u);
    EXPECT_EQ (labelOf (frames.back()), 90000 + 249) << "on to the range's last frame";

    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        const auto frameInRange = labelOf (frames[i]) - 90000;
        ASSERT_EQ (frameInRange, labelOf (frames.front()) - 90000 + (int) i) << timecodeText (frames[i]);
        ASSERT_NEAR ((double) frames[i].startSample, frameInRange * at25.samplesPerFrame(), 2.0) << timecodeText (frames[i]);
    }

    std::cout << "regenerated: " << frames.size() << " frames from " << timecodeText (frames.front()) << " at sample " << frames.front().startSample << "\n";
}

// The reader's Art-Net while Ardour rolls: once locked, one packet a frame, each the label
// after the last, until the freewheel's ten frames past the stop, where the generator's
// LTC ended.
TEST (ArdourReader, ArtNetWhileRolling)
{
    const auto packets = packetsIn ("reader.received");
    ASSERT_GE (packets.size(), 90u);

    for (std::size_t i = 1; i < packets.size(); ++i)
        ASSERT_EQ (packets[i].label, packets[i - 1].label + 1) << "packet " << i;

    EXPECT_GE (packets.front().label, 90000);
    const auto stopFrame = stopFrameOf ("reader.received.stop");
    EXPECT_GE (packets.back().label, stopFrame + 10);
    EXPECT_LE (packets.back().label, stopFrame + 1 + 10);
    EXPECT_NEAR (medianGapMs (packets), 40.0, 2.0);
    std::cout << "the reader's Art-Net: " << packets.size() << " packets from " << packets.front().label << ", median gap " << medianGapMs (packets) << " ms\n";
}

// Rolled at Ardour's varispeed, half speed and one and a half, and backward. Ardour moves
// its timeline at the speed asked for, but tells the plug-in positions at the normal pace
// at its varispeed (it plays its tracks resampled and its plug-ins at their own rate): the
// packets go on one a frame at 25 a second, each label one on from the last. Its reverse
// play reaches the plug-in: the packets run backward at the timeline's pace, each label one
// below the last, and stop with the frame the transport stopped in.
TEST (ArdourVarispeed, ArtNetRunsAtThePaceArdourReports)
{
    const struct
    {
        const char* name;
        double speed;
        double reportedPace; ///< what Ardour's VST3 host tells the plug-in
    } rolls[] = { { "varispeed-0.5.received", 0.5, 1.0 }, { "varispeed-1.5.received", 1.5, 1.0 }, { "varispeed-backward.received", -1.0, -1.0 } };

    for (const auto& roll : rolls)
    {
        SCOPED_TRACE (roll.name);
        const auto packets = packetsIn (roll.name);
        ASSERT_GE (packets.size(), 50u);

        // Ardour's own count of how far its timeline moved in a second of the roll.
        std::ifstream movedFile (resultFile ((std::string (roll.name) + ".moved").c_str()).getFullPathName().toStdString());
        double movedSamples = 0;
        ASSERT_TRUE (movedFile >> movedSamples);
        const auto framesPerSecond = movedSamples / 48000.0 * 25.0;
        EXPECT_NEAR (framesPerSecond, 25.0 * roll.speed, 25.0 * std::abs (roll.speed) * 0.05);

        // From half a second in, one step at a time in the direction of play.
        const auto direction = roll.reportedPace > 0.0 ? 1 : -1;
        std::size_t first = 0;

        while (first < packets.size() && packets[first].atSeconds < packets.front().atSeconds + 0.5)
            ++first;

        ASSERT_LT (first + 20, packets.size());
        auto outOfStep = 0;

        for (auto i = first + 1; i < packets.size(); ++i)
            outOfStep += packets[i].label - packets[i - 1].label == direction ? 0 : 1;

        EXPECT_EQ (outOfStep, 0);

        // The labels' pace over the arrivals is that of the positions Ardour reports.
        const auto& a = packets[first];
        const auto& b = packets.back();
        const auto labelsPerSecond = (b.label - a.label) / (b.atSeconds - a.atSeconds);
        EXPECT_NEAR (labelsPerSecond, 25.0 * roll.reportedPace, 25.0 * 0.03);

        const auto stopFrame = stopFrameOf ((std::string (roll.name) + ".stop").c_str());

        if (roll.reportedPace == roll.speed)
        {
            EXPECT_LE (std::abs (packets.back().label - stopFrame), 1);
        }

        std::cout << roll.name << ": " << packets.size() << " packets, " << labelsPerSecond << " labels a second where Ardour's timeline moved " << framesPerSecond
                  << " frames a second, the last " << packets.back().label << " with the stop in frame " << stopFrame << "\n";
    }
}
