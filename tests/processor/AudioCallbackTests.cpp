#include "LtcDecoder.h"
#include "core/timecode/StartTime.h"
#include "processor/PluginProcessor.h"
#include "support/InMemoryMidiDestinations.h"
#include "support/TestPlayHead.h"
#include "support/TimecodeText.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct ProcessorAudio : ::testing::Test
{
    static constexpr double sampleRate = 48000.0;

    std::shared_ptr<InMemoryMidiDestinations> destinations = std::make_shared<InMemoryMidiDestinations>();
    TimeCodeGeneratorAudioProcessor processor { destinations };
    TestPlayHead playHead;
    juce::int64 timeInSamples = 0;

    void SetUp() override
    {
        processor.setPlayConfigDetails (0, 2, sampleRate, 512);
        processor.setPlayHead (&playHead);
        processor.chooseFrameRate (1);
        destinations->addDestination ("Desk", "desk");
        processor.change (&Settings::midistring, "Desk");
        processor.getOutputs().updateMidiOutput();
        processor.change (&Settings::ip, "127.0.0.12"); // nothing listens there
    }

    void TearDown() override { processor.setPlayHead (nullptr); }

    /** One block at the current transport position; a playing transport moves on by the
        block's length.
    */
    juce::AudioBuffer<float> runBlock (bool playing, int numSamples = 480, juce::MidiBuffer midi = {})
    {
        playHead.playing = playing;
        playHead.timeInSamples = timeInSamples;
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        processor.processBlock (buffer, midi);
        EXPECT_TRUE (midi.isEmpty());

        if (playing)
            timeInSamples += numSamples;

        return buffer;
    }

    /** Plays this many samples and returns channel 0. */
    std::vector<float> play (int numSamples, int blockSize = 480)
    {
        std::vector<float> out;

        for (int done = 0; done < numSamples; done += blockSize)
        {
            const auto block = runBlock (true, blockSize);
            out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
        }

        return out;
    }

    std::vector<std::vector<int>> sentMessages() const
    {
        std::vector<std::vector<int>> messages;

        for (const auto& sent : destinations->getSentMessages())
            messages.push_back ({ sent.bytes.begin(), sent.bytes.end() });

        return messages;
    }

    static std::vector<mirelka::DecodedLtcFrame> decode (const std::vector<float>& samples, double fps = 25.0)
    {
        return mirelka::LtcDecoder (sampleRate / fps).decode (samples.data(), samples.size());
    }
};

using ProcessorMidiControl = ProcessorAudio;
using ProcessorMmc = ProcessorAudio;

juce::MidiBuffer noteOn (int note, int velocity, int channel = 1)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity), 0);
    return midi;
}
} // namespace

TEST_F (ProcessorAudio, HostPositionBecomesTheFrameLabel)
{
    timeInSamples = 47999; // h = 1.0 s
    runBlock (true);
    EXPECT_EQ (processor.hostPositionMs, 1000);
    EXPECT_EQ (processor.currentFrame, 25);

    processor.change (&Settings::offsetenabled, true);
    processor.change (&Settings::offsetval, -1000);
    timeInSamples = 47999;
    runBlock (true);
    EXPECT_EQ (processor.currentFrame, 0);

    // At 23.976 one second of offset spans 1.001 s of host time: 2.001 s is frame 47.
    processor.chooseFrameRate (4);
    processor.change (&Settings::offsetval, 1000);
    timeInSamples = 47999;
    runBlock (true);
    EXPECT_EQ (processor.currentFrame, 47);
}

TEST_F (ProcessorAudio, NoPlayHeadOrPositionIsSilentAndStopped)
{
    processor.change (&Settings::ltcenabled, true);
    processor.change (&Settings::midienabled, true);
    processor.setPlayHead (nullptr);

    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 480), 0.0f);
    EXPECT_FALSE (processor.clockPlan().running);
    EXPECT_EQ (processor.currentFrame, 0);
}

TEST_F (ProcessorAudio, LtcOnTheFirstChannelOnly)
{
    processor.change (&Settings::ltcenabled, true);
    timeInSamples = 1919; // exactly 00:00:00:01 with the host's one-sample lead

    std::vector<float> left;

    for (int i = 0; i < 20; ++i)
    {
        const auto block = runBlock (true);
        EXPECT_EQ (block.getMagnitude (1, 0, 480), 0.0f);
        left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + 480);
    }

    const auto frames = decode (left);
    ASSERT_GE (frames.size(), 4u);
    EXPECT_EQ (frames.front().startSample, 0u);
    EXPECT_EQ (frames.front().frames, 1);
    EXPECT_TRUE (processor.isLtcRunning());

    const auto stopped = runBlock (false);
    EXPECT_EQ (stopped.getMagnitude (0, 480), 0.0f);
    EXPECT_FALSE (processor.isLtcRunning());
}

TEST_F (ProcessorAudio, MonoOutputCarriesLtc)
{
    processor.change (&Settings::ltcenabled, true);
    playHead.playing = true;
    playHead.timeInSamples = 0;
    juce::AudioBuffer<float> buffer (1, 4800);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_EQ (decode ({ buffer.getReadPointer (0), buffer.getReadPointer (0) + 4800 }).size(), 2u);
}

// A position more than half a frame (20 ms at 25 fps) off where the timeline's pace put it
// is a jump: the stream restarts there. Less is the timeline's pace changing for a moment:
// the stream runs on without a gap, steered onto the timeline within a fraction of a second.
TEST_F (ProcessorAudio, DeparturesOfMoreThanHalfAFrameResyncLessAreFollowed)
{
    processor.change (&Settings::ltcenabled, true);
    timeInSamples = 1919;
    play (4800);

    // Frame k starts where the host reports sample k * 1920 - 1: the plug-in reads sample s
    // as host time s + 1.
    const auto startInBlock = [] (juce::int64 blockStart, int frame)
    { return (double) frame * 1920.0 - (double) (blockStart + 1); };

    timeInSamples += 912; // 19 ms
    auto blockStart = timeInSamples;
    auto frames = decode (play (24000));
    ASSERT_GE (frames.size(), 10u);

    for (std::size_t i = 1; i < frames.size(); ++i)
    {
        EXPECT_EQ (frames[i].frames, (frames[i - 1].frames + 1) % 25) << i;
        EXPECT_NEAR ((double) frames[i].startSample, (double) frames[i - 1].startSample + 1920.0, 220.0) << i;
    }

    const auto& last = frames.back();
    EXPECT_NEAR ((double) last.startSample, startInBlock (blockStart, last.seconds * 25 + last.frames), 2.0);

    // 21 ms: a resync onto the frame that starts next, where the timeline puts it.
    timeInSamples += 1008;
    blockStart = timeInSamples;
    frames = decode (play (9600));
    ASSERT_FALSE (frames.empty());
    const auto first = frames.front().seconds * 25 + frames.front().frames;
    EXPECT_NEAR ((double) frames.front().startSample, startInBlock (blockStart, first), 1.0);
    EXPECT_LT (frames.front().startSample, 1920u);
}

// A rate changed while playing, chosen in the window or restored with a project, takes the
// next block onto the new rate's grid: 1.1 s in, frame 00:00:01:03 starts where that grid
// puts it, not where the old rate's stream would have gone on.
TEST_F (ProcessorAudio, RateChangeWhilePlayingResyncs)
{
    const auto restoreRate = [this] (int rateIndex)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        xml->setAttribute ("fps", rateIndex);
        juce::AudioProcessor::copyXmlToBinary (*xml, state);
        processor.setStateInformation (state.getData(), (int) state.getSize());
    };

    struct Case
    {
        bool restored; ///< with a project; chosen in the window otherwise
        int from, to;
        double fps;
        double firstStartSample; ///< of 00:00:01:03 in the next blocks
    };

    const Case cases[] = {
        { false, 1, 0, 24.0, 1200.0 }, // 27 frames of 24 fps end 0.6 frames on
        { true, 0, 1, 25.0, 960.0 }, // half-way through frame 27 of 25 fps
    };

    processor.change (&Settings::ltcenabled, true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.restored ? "restored" : "chosen");
        processor.chooseFrameRate (c.from);
        timeInSamples = 47999;
        play (4800);

        if (c.restored)
            restoreRate (c.to);
        else
            processor.chooseFrameRate (c.to);

        EXPECT_EQ (processor.getFrameRateChoice().exactFps(), c.fps);

        const auto frames = decode (play (9600), c.fps);
        ASSERT_GE (frames.size(), 3u);
        EXPECT_NEAR ((double) frames.front().startSample, c.firstStartSample, 1.0);
        EXPECT_EQ (timecodeText (frames.front()), "00:00:01:03");
    }
}

// Following the project: the rate and start time the host reports, changed between blocks,
// carry the LTC from the next frame on; a host that gives no rate leaves the chosen one.
TEST_F (ProcessorAudio, LtcFollowsTheProjectsRateAndStart)
{
    processor.change (&Settings::ltcenabled, true);
    processor.change (&Settings::followProject, true);
    playHead.frameRateBase = 30;
    playHead.projectStartSeconds = 3570.0;
    timeInSamples = -1; // the project's first sample

    auto frames = decode (play (48000), 30.0);
    ASSERT_GE (frames.size(), 28u);
    EXPECT_EQ (frames.front().startSample, 0u);
    EXPECT_EQ (timecodeText (frames.front()), "00:59:30:00");
    EXPECT_EQ (processor.hostPositionMs, 3570990); // the last block, 0.99 s into the project

    // A second in, the project moves to 25 fps from two hours: on a frame boundary of both.
    playHead.frameRateBase = 25;
    playHead.projectStartSeconds = 7200.0;
    frames = decode (play (48000), 25.0);
    ASSERT_GE (frames.size(), 23u);
    EXPECT_EQ (frames.front().startSample, 0u);
    EXPECT_EQ (timecodeText (frames.front()), "02:00:01:00");

    // 60 fps with drop-frame numbering carries 29.97 drop-frame timecode.
    playHead.frameRateBase = 60;
    playHead.frameRateDrop = true;
    frames = decode (play (48000), 30.0 / 1.001);
    ASSERT_GE (frames.size(), 27u);
    EXPECT_TRUE (frames.front().dropFrame);

    // No rate from the host: the chosen 25 fps, the project's start time still added.
    playHead.frameRateBase = 0;
    frames = decode (play (48000), 25.0);
    ASSERT_GE (frames.size(), 23u);
    EXPECT_EQ (timecodeText (frames.front()), "02:00:03:00");
    EXPECT_FALSE (frames.front().dropFrame);
}

// Still: a standing transport's LTC repeats its frame, in one continuous stream that takes a
// new position at the next frame and goes on from the play position when play starts.
TEST_F (ProcessorAudio, StillRepeatsTheStandingFrame)
{
    processor.change (&Settings::ltcenabled, true);
    processor.change (&Settings::still, true);
    timeInSamples = 3723 * 48000 + 4 * 1920 - 1; // 01:02:03:04
    play (9600);

    // Standing at 01:02:03:09, in blocks of 480 samples; a locate 200 ms in.
    std::vector<float> standing;

    for (int i = 0; i < 40; ++i)
    {
        if (i == 20)
            timeInSamples += 48000 * 60; // a minute on

        const auto block = runBlock (false);
        standing.insert (standing.end(), block.getReadPointer (0), block.getReadPointer (0) + 480);
    }

    const auto frames = decode (standing);
    ASSERT_GE (frames.size(), 8u);
    std::size_t moved = 0;

    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        if (i > 0)
        {
            EXPECT_NEAR ((double) (frames[i].startSample - frames[i - 1].startSample), 1920.0, 1.0) << "frame " << i;
        }

        if (timecodeText (frames[i]) == "01:03:03:09" && moved == 0)
            moved = i;

        EXPECT_EQ (timecodeText (frames[i]), moved == 0 ? "01:02:03:09" : "01:03:03:09") << "frame " << i;
    }

    ASSERT_GT (moved, 0u);
    EXPECT_LE (frames[moved].startSample, 20u * 480u + 1920u); // at the next frame after the locate

    // Play from the standing position: the stream starts there, on the frame boundary.
    const auto played = decode (play (9600));
    ASSERT_GE (played.size(), 4u);
    EXPECT_EQ (played.front().startSample, 0u);
    EXPECT_EQ (timecodeText (played.front()), "01:03:03:09");
    EXPECT_EQ (timecodeText (played[1]), "01:03:03:10");
}

// A test run's LTC, with the transport standing: from the start time at the first block after
// the press, on in one stream counted in samples, whatever the block size and the sample rate.
// Pressed again, it stops as a host stop does; the host's play ends it.
TEST_F (ProcessorAudio, ATestRunsLtcFromItsStartInBlocksOfAnySize)
{
    struct Case
    {
        double sampleRate;
        int blockSize;
        int rateIndex;
        mirelka::Timecode start;
    };

    const Case cases[] = {
        { 48000.0, 480, 1, { 10, 0, 0, 0 } },
        { 44100.0, 333, 2, { 0, 0, 59, 28 } }, // over a minute that drops ;00 and ;01
    };

    processor.change (&Settings::ltcenabled, true);
    timeInSamples = 5 * 48000;

    for (const auto& c : cases)
    {
        processor.setPlayConfigDetails (0, 2, c.sampleRate, c.blockSize);
        processor.chooseFrameRate (c.rateIndex);
        processor.change (&Settings::testStart, c.start);
        runBlock (false, c.blockSize);

        processor.startTest();
        std::vector<float> out;

        for (int done = 0; done < (int) c.sampleRate * 2; done += c.blockSize)
        {
            const auto block = runBlock (false, c.blockSize);
            out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + c.blockSize);
        }

        const auto rate = mirelka::FrameRateChoice::of (c.rateIndex);
        const auto samplesPerFrame = c.sampleRate / rate.exactFps();
        const auto frames = mirelka::LtcDecoder (samplesPerFrame).decode (out.data(), out.size());
        ASSERT_GE ((double) frames.size(), 2.0 * rate.exactFps() - 1.0) << c.blockSize;
        EXPECT_EQ (frames.front().startSample, 0u) << c.blockSize;
        auto expected = mirelka::startLabel (c.start, c.rateIndex);

        for (std::size_t i = 0; i < frames.size(); ++i)
        {
            EXPECT_EQ (timecodeText (frames[i]), timecodeText (mirelka::labelToTimecode (expected, c.rateIndex))) << c.blockSize << " frame " << i;
            EXPECT_NEAR ((double) frames[i].startSample, (double) i * samplesPerFrame, 1.0) << c.blockSize << " frame " << i;
            expected = mirelka::advanceLabel (expected, rate.dropFrameFlag);
        }

        processor.endTest();
        const auto stopped = runBlock (false, c.blockSize);
        EXPECT_EQ (stopped.getMagnitude (0, 0, c.blockSize), 0.0f) << c.blockSize;
    }

    // The host plays: the test ends, and LTC runs from the play position.
    processor.setPlayConfigDetails (0, 2, sampleRate, 480);
    processor.chooseFrameRate (1);
    processor.startTest();
    runBlock (false);
    timeInSamples = 3723 * 48000 + 4 * 1920 - 1; // 01:02:03:04
    const auto played = decode (play (9600));
    EXPECT_FALSE (processor.isTestRunning());
    ASSERT_GE (played.size(), 4u);
    EXPECT_EQ (played.front().startSample, 0u);
    EXPECT_EQ (timecodeText (played.front()), "01:02:03:04");
}

// The window chooses rates while the audio thread is inside its blocks. Each block takes
// one choice whole, so after the last switch LTC runs on the grid of the last rate.
TEST_F (ProcessorAudio, RatesSwitchedWhileBlocksRunEndOnTheLastChoice)
{
    processor.change (&Settings::ltcenabled, true);
    timeInSamples = 3600 * 48000;

    std::atomic<bool> switching { true };
    std::thread window ([this, &switching]
                        {
        for (int i = 0; i < 1000; ++i)
        {
            processor.chooseFrameRate (i % 6);
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }

        processor.chooseFrameRate (2);
        switching = false; });

    while (switching)
        runBlock (true);

    window.join();

    // The stream runs on from before the capture: the decoder places the frame it meets
    // first less exactly, so the frames from the second one on are checked.
    const auto firstSample = timeInSamples;
    const auto frames = decode (play (48000), 30.0 / 1.001);
    ASSERT_GE (frames.size(), 28u);

    const auto samplesPerFrame = sampleRate * 1.001 / 30.0;

    for (std::size_t i = 2; i < frames.size(); ++i)
        EXPECT_NEAR ((double) (frames[i].startSample - frames[i - 1].startSample), samplesPerFrame, 1.0);

    // Each frame starts on its boundary of the host position, with its label.
    for (std::size_t i = 1; i < frames.size(); ++i)
    {
        const auto seconds = (double) (firstSample + 1 + (juce::int64) frames[i].startSample) / sampleRate;
        const auto framesIn = seconds * 30.0 / 1.001;
        EXPECT_NEAR (framesIn, std::round (framesIn), 1.5 / samplesPerFrame);

        const auto expected = mirelka::labelToTimecode (mirelka::toDropFrameLabel ((int) std::llround (framesIn)), 2);
        EXPECT_EQ (timecodeText (frames[i]), timecodeText (expected));
        EXPECT_TRUE (frames[i].dropFrame);
    }
}

TEST_F (ProcessorAudio, ClockRunsOnlyForMtcOrArtNetWhilePlaying)
{
    runBlock (true);
    EXPECT_FALSE (processor.clockPlan().running);

    processor.change (&Settings::artnetenabled, true);
    runBlock (true);
    EXPECT_TRUE (processor.clockPlan().running);

    runBlock (false);
    EXPECT_FALSE (processor.clockPlan().running);

    processor.change (&Settings::artnetenabled, false);
    processor.change (&Settings::midienabled, true);
    runBlock (true);
    EXPECT_TRUE (processor.clockPlan().running);
}

// Offline blocks carry LTC only: no MTC, no Locate, no offset from notes. Messages leave
// from the clock's thread, later than the block, so a Locate the next real-time block must
// send closes the check: it arrives, and nothing from the offline blocks came before it.
TEST_F (ProcessorAudio, OfflineRenderingRendersLtcOnly)
{
    processor.change (&Settings::ltcenabled, true);
    processor.change (&Settings::midienabled, true);
    processor.change (&Settings::mmcenabled, true);
    processor.change (&Settings::offsetval, 5000);
    processor.setNonRealtime (true);
    timeInSamples = 1919; // exactly 00:00:00:01 with the host's one-sample lead

    const auto played = runBlock (true, 4800, noteOn (3, 100)); // note 3 would clear the offset
    runBlock (false, 480, noteOn (3, 100));

    const auto frames = decode ({ played.getReadPointer (0), played.getReadPointer (0) + 4800 });
    ASSERT_EQ (frames.size(), 2u);
    EXPECT_EQ (frames.front().startSample, 0u);
    EXPECT_EQ (timecodeText (frames.front()), "00:00:00:01");
    EXPECT_FALSE (processor.clockPlan().running);
    EXPECT_EQ (processor.getSettings().offsetval.get(), 5000);

    processor.setNonRealtime (false);
    timeInSamples = 25 * 1920 - 1; // stopped at 00:00:01:00
    runBlock (false);
    ASSERT_TRUE (waitUntil ([this]
                            { return ! sentMessages().empty(); }));
    const std::vector<int> locate { 0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, 0x20, 0x00, 0x01, 0x00, 0x00, 0xF7 };
    EXPECT_EQ (sentMessages(), (std::vector<std::vector<int>> { locate }));
}

TEST_F (ProcessorMidiControl, NotesSetTheOffset)
{
    timeInSamples = 491999; // 00:00:10.250
    runBlock (false);

    runBlock (false, 480, noteOn (0, 30, 5)); // any channel
    EXPECT_EQ (processor.hostPositionMs + processor.getSettings().offsetval.get(), 30000);

    runBlock (false, 480, noteOn (2, 25)); // hours above 23 count as 0
    EXPECT_EQ (processor.getSettings().offsetval.get(), 30000 - 10250);

    runBlock (false, 480, noteOn (3, 0)); // velocity 0 is a note-off
    EXPECT_EQ (processor.getSettings().offsetval.get(), 30000 - 10250);

    runBlock (false, 480, noteOn (3, 1));
    EXPECT_EQ (processor.getSettings().offsetval.get(), 0);

    processor.change (&Settings::midiControlStartVal, 0);
    runBlock (false, 480, noteOn (0, 30));
    EXPECT_EQ (processor.getSettings().offsetval.get(), 0);
}

TEST_F (ProcessorMidiControl, OffsetFromNotesMovesThePositionOnlyWhenEnabled)
{
    timeInSamples = 47999;
    runBlock (false);
    runBlock (false, 480, noteOn (1, 2)); // minutes to 2
    EXPECT_EQ (processor.getSettings().offsetval.get(), 120000);
    EXPECT_EQ (processor.currentFrame, 25);

    processor.change (&Settings::offsetenabled, true);
    runBlock (false);
    EXPECT_EQ (processor.currentFrame, 25 * 121);
}

TEST_F (ProcessorMmc, LocateOnStopAndOnEveryStoppedMove)
{
    processor.change (&Settings::mmcenabled, true);
    timeInSamples = 25 * 61 * 1920 + 10 * 1920 - 1 - 4800; // stops at 00:01:01:10 after the blocks below

    play (4800);
    runBlock (false);
    runBlock (false);
    ASSERT_TRUE (waitUntil ([this]
                            { return ! sentMessages().empty(); }));
    const std::vector<int> locate { 0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, 0x20, 0x01, 0x01, 0x0A, 0x00, 0xF7 };
    EXPECT_EQ (sentMessages(), (std::vector<std::vector<int>> { locate }));

    timeInSamples += 100; // within the frame: nothing
    runBlock (false);
    timeInSamples += 1920;
    runBlock (false);
    runBlock (false);
    ASSERT_TRUE (waitUntil ([this]
                            { return sentMessages().size() >= 2; }));
    ASSERT_EQ (sentMessages().size(), 2u);
    EXPECT_EQ (sentMessages()[1][10], 0x0B);
}

TEST_F (ProcessorMmc, NothingWhileMmcIsOffButTheMemoryFollows)
{
    timeInSamples = 48000;
    runBlock (false);
    processor.change (&Settings::mmcenabled, true);
    runBlock (false); // the frame seen before: nothing
    timeInSamples += 1920;
    runBlock (false);

    ASSERT_TRUE (waitUntil ([this]
                            { return ! sentMessages().empty(); }));
    ASSERT_EQ (sentMessages().size(), 1u);
    EXPECT_EQ (sentMessages()[0][10], 26 % 25);
}

TEST_F (ProcessorAudio, LtcDoesNotDependOnTheHostBlockSize)
{
    std::vector<float> reference;

    for (const int blockSize : { 8192, 1, 7, 64, 512, 4096 })
    {
        TimeCodeGeneratorAudioProcessor fresh (std::make_shared<InMemoryMidiDestinations>());
        fresh.setPlayConfigDetails (0, 2, sampleRate, blockSize);
        fresh.setPlayHead (&playHead);
        fresh.chooseFrameRate (2);
        fresh.change (&Settings::ltcenabled, true);

        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        playHead.playing = true;

        for (juce::int64 time = 3600 * 48000 + 777; out.size() < 40000; time += blockSize)
        {
            playHead.timeInSamples = time;
            fresh.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        fresh.setPlayHead (nullptr);
        out.resize (40000);

        if (reference.empty())
            reference = out;
        else
            EXPECT_EQ (out, reference) << "block size " << blockSize;
    }

    EXPECT_GT (decode (reference, 30.0 / 1.001).size(), 20u);
}
