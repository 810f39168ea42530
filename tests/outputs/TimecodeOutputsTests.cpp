// MTC, MMC and Art-Net as they leave a processor whose clock runs at real speed. Each test
// waits for the messages it needs rather than for a time a busy machine may miss, and judges
// timing against the clock readings at which messages were sent, or as a rate over a run,
// with generous tolerances.
#include "KernelCounters.h"
#include "processor/PluginProcessor.h"
#include "support/ArtTimeCode.h"
#include "support/InMemoryMidiDestinations.h"
#include "support/LoopbackReceiver.h"
#include "support/MtcAssembler.h"
#include "support/MtcStream.h"
#include "support/ScopedNetworkNamespace.h"
#include "support/TestPlayHead.h"
#include "support/TimecodeText.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <thread>

namespace
{
/** A timecode as a label at 25 fps, for checking that labels follow each other. */
int label25 (int h, int m, int s, int f) { return ((h * 60 + m) * 60 + s) * 25 + f; }

struct OutputsLive : ::testing::Test
{
    static constexpr double sampleRate = 48000.0;

    std::shared_ptr<InMemoryMidiDestinations> destinations = std::make_shared<InMemoryMidiDestinations>();
    std::unique_ptr<TimeCodeGeneratorAudioProcessor> processor = std::make_unique<TimeCodeGeneratorAudioProcessor> (destinations);
    TestPlayHead playHead;

    void SetUp() override
    {
        processor->setPlayConfigDetails (0, 2, sampleRate, 480);
        processor->setPlayHead (&playHead);
        processor->chooseFrameRate (1);
        destinations->addDestination ("Desk", "desk");
        processor->change (&Settings::midistring, "Desk");
        processor->getOutputs().updateMidiOutput();
    }

    void TearDown() override
    {
        if (processor != nullptr)
            processor->setPlayHead (nullptr);
    }

    /** One audio block at this host position in seconds. */
    void block (bool playing, double seconds)
    {
        playHead.playing = playing;
        playHead.timeInSamples = (juce::int64) std::llround (seconds * sampleRate) - 1;
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    /** Switches Art-Net on, sending to this address. */
    void sendArtNetTo (const juce::String& address)
    {
        processor->change (&Settings::artnetenabled, true);
        processor->change (&Settings::ip, address);
    }

    static void wait (int ms) { std::this_thread::sleep_for (std::chrono::milliseconds (ms)); }

    std::vector<InMemoryMidiDestinations::SentMessage> sent() const { return destinations->getSentMessages(); }

    /** The messages sent from the given one on. */
    std::vector<InMemoryMidiDestinations::SentMessage> sentSince (std::size_t from) const
    {
        const auto messages = sent();
        return { messages.begin() + (std::ptrdiff_t) std::min (from, messages.size()), messages.end() };
    }
};

using OutputsArtNet = OutputsLive;
using OutputsMtc = OutputsLive;
using OutputsMmc = OutputsLive;
using OutputsRealTime = OutputsLive;
} // namespace

TEST_F (OutputsArtNet, PacketsFollowTheFramesWhilePlayingOnly)
{
    LoopbackReceiver receiver ("127.0.0.2");
    ASSERT_TRUE (receiver.isBound());

    processor->change (&Settings::streamId, 7);
    sendArtNetTo ("127.0.0.2");

    block (true, 3723.16); // 01:02:03:04
    auto packets = receiver.receiveAtLeast (6);
    block (false, 3723.16);
    const auto onTheirWay = receiver.receiveUntilQuiet();
    packets.insert (packets.end(), onTheirWay.begin(), onTheirWay.end());

    ASSERT_GE (packets.size(), 6u);
    const auto first = label25Of (packets.front().bytes);
    EXPECT_GE (first, label25 (1, 2, 3, 4));
    EXPECT_LE (first, label25 (1, 2, 3, 5));

    for (std::size_t i = 0; i < packets.size(); ++i)
    {
        const auto& bytes = packets[i].bytes;
        ASSERT_EQ (bytes.size(), 19u);
        EXPECT_EQ (juce::String ((const char*) bytes.data()), "Art-Net");
        EXPECT_EQ (bytes[8], 0x00);
        EXPECT_EQ (bytes[9], 0x97);
        EXPECT_EQ (bytes[11], 14);
        EXPECT_EQ (bytes[13], 7);
        EXPECT_EQ (bytes[18], 1);
        EXPECT_EQ (label25Of (bytes), first + (int) i);
    }

    EXPECT_TRUE (receiver.receiveFor (200).empty());
}

TEST_F (OutputsArtNet, PullDownRatesSendTheirArtNetType)
{
    LoopbackReceiver receiver ("127.0.0.3");
    ASSERT_TRUE (receiver.isBound());
    sendArtNetTo ("127.0.0.3");

    for (const auto& [rateIndex, type] : { std::pair { 4, 0 }, std::pair { 5, 3 } })
    {
        processor->chooseFrameRate (rateIndex);
        block (true, 10.0);
        const auto packets = receiver.receiveAtLeast (3);
        block (false, 10.0);
        receiver.receiveUntilQuiet();

        ASSERT_EQ (packets.size(), 3u);
        EXPECT_EQ (packets.back().bytes[18], type) << "rate " << rateIndex;
    }
}

TEST_F (OutputsArtNet, NewDestinationTakesOverAtTheNextFrame)
{
    LoopbackReceiver first ("127.0.0.4"), second ("127.0.0.5");
    ASSERT_TRUE (first.isBound() && second.isBound());
    sendArtNetTo ("127.0.0.4");

    block (true, 100.0);
    auto before = first.receiveAtLeast (3);
    processor->change (&Settings::ip, "127.0.0.5");
    const auto after = second.receiveAtLeast (3);
    block (false, 100.0);
    const auto stragglers = first.receiveUntilQuiet(); // sent before the change, read since
    before.insert (before.end(), stragglers.begin(), stragglers.end());

    ASSERT_GE (before.size(), 3u);
    ASSERT_EQ (after.size(), 3u);
    EXPECT_EQ (label25Of (after.front().bytes), label25Of (before.back().bytes) + 1);
}

TEST (OutputsArtNetSender, SendsOnlyToNumericAddresses)
{
    ArtNetSender sender;

    for (const auto* address : { "localhost", "", "1.2.3", "example.org" })
    {
        sender.setDestination (address);
        EXPECT_FALSE (sender.send (0, {}, 1)) << address;
    }

    sender.setDestination ("127.0.0.17");
    EXPECT_TRUE (sender.send (0, {}, 1));
}

// A network that cannot carry the packets: the sender says why, and clears that by itself
// once a packet gets through.
TEST (OutputsArtNetSender, FailingSendsAreReportedUntilOneGetsThrough)
{
    const ScopedNetworkNamespace isolated;

    if (! isolated.isEntered())
        GTEST_SKIP() << "no right to create a network namespace";

    ArtNetSender sender;
    sender.setDestination ("127.0.0.1");
    EXPECT_EQ (sender.getLastSendError(), 0);

    EXPECT_FALSE (sender.send (0, {}, 1));
    EXPECT_EQ (sender.getLastSendError(), ENETUNREACH);

    ASSERT_TRUE (isolated.bringLoopbackUp());
    EXPECT_TRUE (sender.send (0, {}, 1));
    EXPECT_EQ (sender.getLastSendError(), 0);
}

// The delay moves MTC by its value: the first piece of every sequence leaves that much
// later after the moment the host reached the frame the sequence carries.
TEST_F (OutputsMtc, QuarterFramesMoveWithTheDelay)
{
    processor->change (&Settings::midienabled, true);
    std::map<int, double> medianAfterFrameStart;

    for (const auto delayMs : { 0, 40, -25 })
    {
        processor->change (&Settings::mtcArtnetDelayMs, delayMs);
        const auto alreadySent = sent().size();
        const auto hostSeconds = 3600.0;
        const auto playedMs = juce::Time::getMillisecondCounterHiRes();
        block (true, hostSeconds);
        ASSERT_TRUE (waitUntil ([&]
                                { return sent().size() >= alreadySent + 1 + 8 * 7; }));
        block (false, hostSeconds);

        const auto messages = sent();
        MtcAssembler assembler;
        double pieceZeroMs = 0;
        std::vector<double> afterFrameStart;

        for (auto i = alreadySent; i < messages.size(); ++i)
        {
            const auto& bytes = messages[i].bytes;

            if (bytes.size() != 2)
                continue;

            if ((bytes[1] >> 4) == 0)
                pieceZeroMs = messages[i].timeMs;

            if (const auto time = assembler.add (bytes[1] >> 4, bytes[1] & 0xf))
            {
                const auto frameStartSeconds = label25 (time->hours, time->minutes, time->seconds, time->frames) / 25.0;
                afterFrameStart.push_back (pieceZeroMs - (playedMs + (frameStartSeconds - hostSeconds) * 1000.0));
            }
        }

        ASSERT_GE (afterFrameStart.size(), 5u) << "delay " << delayMs;
        std::sort (afterFrameStart.begin(), afterFrameStart.end());
        medianAfterFrameStart[delayMs] = afterFrameStart[afterFrameStart.size() / 2];
    }

    // Pieces fall due on whole clock milliseconds, so each median sits up to one below its
    // frame start; the delay moves them all alike. The tolerance leaves room for pieces a
    // busy machine sent late.
    for (const auto delayMs : { 40, -25 })
        EXPECT_NEAR (medianAfterFrameStart[delayMs] - medianAfterFrameStart[0], delayMs, 5.0) << "delay " << delayMs;
}

TEST_F (OutputsMtc, FullFrameThenQuarterFramesCarryingTheTimecode)
{
    processor->change (&Settings::midienabled, true);
    block (true, 3723.16);
    ASSERT_TRUE (waitUntil ([&]
                            { return sent().size() >= 1 + 8 * 12; }));
    block (false, 3723.16);

    auto messages = sent();
    messages.resize (1 + 8 * 12);

    const auto& full = messages.front().bytes;
    ASSERT_EQ (full.size(), 10u);
    EXPECT_EQ (std::vector<int> (full.begin(), full.begin() + 5), (std::vector<int> { 0xF0, 0x7F, 0x7F, 0x01, 0x01 }));
    EXPECT_EQ (full[5], 0x21); // 25 fps, hour 1
    const auto firstLabel = label25 (1, full[6], full[7], full[8]);
    EXPECT_GE (firstLabel, label25 (1, 2, 3, 4));
    EXPECT_LE (firstLabel, label25 (1, 2, 3, 5));

    // Every piece in order, every sequence two frames on from the one before, 80 ms apart
    // over the run.
    MtcAssembler assembler;
    auto expectedPiece = 0;
    auto expectedLabel = firstLabel;
    std::vector<double> sequenceStarts;

    for (std::size_t i = 1; i < messages.size(); ++i)
    {
        const auto& bytes = messages[i].bytes;
        ASSERT_EQ (bytes.size(), 2u);
        ASSERT_EQ (bytes[0], 0xF1);

        const auto piece = bytes[1] >> 4;
        ASSERT_EQ (piece, expectedPiece) << "message " << i;
        expectedPiece = (piece + 1) % 8;

        if (piece == 0)
            sequenceStarts.push_back (messages[i].timeMs);

        if (const auto time = assembler.add (piece, bytes[1] & 0xf))
        {
            EXPECT_EQ (label25 (time->hours, time->minutes, time->seconds, time->frames), expectedLabel);
            EXPECT_EQ (time->rateCode, 1);
            expectedLabel += 2;
        }
    }

    EXPECT_EQ (expectedLabel - firstLabel, 24);
    ASSERT_EQ (sequenceStarts.size(), 12u);
    // 80 ms at 25 fps; 24 fps's 83.3 ms lies outside.
    EXPECT_NEAR ((sequenceStarts.back() - sequenceStarts.front()) / 11.0, 80.0, 1.5);
}

// A destination that takes 20 ms over each message, as an interface that passes the bytes
// on before it returns may: the audio thread decides each Locate and goes on, also while the
// clock's thread still sends the one before, and every Locate arrives, in order.
TEST_F (OutputsMmc, TheAudioThreadNeverWaitsForALocateToBeSent)
{
    destinations->setSendDurationMs (20.0);
    processor->change (&Settings::mmcenabled, true);

    const auto locatesSent = [this]
    {
        std::vector<int> labels;

        for (const auto& message : sent())
            if (message.bytes.size() == 13 && message.bytes[4] == 0x44)
                labels.push_back (label25 (message.bytes[7] & 0x1f, message.bytes[8], message.bytes[9], message.bytes[10]));

        return labels;
    };

    // The time a block took less the time its thread waited for a processor, where the
    // system tells that: a busy machine makes the wall time longer, not the block's own.
    auto longestBlockMs = 0.0;
    const auto timedBlock = [&] (double seconds)
    {
        const auto waitedMs = KernelCounters::threadRunQueueWaitMs();
        const auto startMs = mirelka::TimecodeGeneratorHiRes::readingMs();
        block (false, seconds);
        const auto tookMs = mirelka::TimecodeGeneratorHiRes::readingMs() - startMs - (KernelCounters::threadRunQueueWaitMs() - waitedMs);
        longestBlockMs = std::max (longestBlockMs, tookMs);
    };

    std::vector<int> decided;

    for (int round = 0; round < 10; ++round)
    {
        const auto seconds = 100 + 10 * round;
        block (true, seconds);

        // The stop, then a move while the clock's thread is still sending the stop's Locate.
        for (const auto stoppedAt : { seconds, seconds + 1 })
        {
            timedBlock (stoppedAt);
            decided.push_back (stoppedAt * 25);
            ASSERT_TRUE (waitUntil ([&]
                                    { return locatesSent().size() == decided.size(); }))
                << "Locate " << decided.size() << " never left";
        }
    }

    EXPECT_EQ (locatesSent(), decided);

    // Under Wine, where the wait for a processor cannot be read, the limit leaves room for
    // one but still tells a block that waited for a send.
    EXPECT_LT (longestBlockMs, KernelCounters::countsRunQueueWait ? 1.0 : 10.0);
}

TEST_F (OutputsMtc, ArtNetWithoutMtcSendsNoMidi)
{
    LoopbackReceiver receiver ("127.0.0.10");
    ASSERT_TRUE (receiver.isBound());
    sendArtNetTo ("127.0.0.10");
    block (true, 1.0);
    EXPECT_EQ (receiver.receiveAtLeast (5).size(), 5u);
    block (false, 1.0);

    EXPECT_FALSE (processor->clockPlan().running);
    EXPECT_TRUE (sent().empty());
}

// A second's worth of frames at 25 fps, both outputs on.
TEST_F (OutputsRealTime, OneSecondAt25fps)
{
    LoopbackReceiver receiver ("127.0.0.6");
    ASSERT_TRUE (receiver.isBound());
    processor->change (&Settings::midienabled, true);
    sendArtNetTo ("127.0.0.6");

    block (true, 60.0);
    const auto packets = receiver.receiveAtLeast (26);
    block (false, 60.0);

    // 25 fps, not 24 (41.7 ms), also where a busy machine holds a Wine thread back.
    ASSERT_EQ (packets.size(), 26u);
    EXPECT_NEAR (arrivalPeriodMs (packets), 40.0, KernelCounters::countsRunQueueWait ? 1.0 : 1.5);

    for (std::size_t i = 1; i < packets.size(); ++i)
        EXPECT_EQ (label25Of (packets[i].bytes), label25Of (packets[i - 1].bytes) + 1);

    const auto messages = sent();
    ASSERT_FALSE (messages.empty());
    const auto& full = messages.front().bytes;
    ASSERT_EQ (full.size(), 10u);
    const auto firstLabel = label25 (full[5] & 0x1f, full[6], full[7], full[8]);
    EXPECT_EQ (firstLabel, label25Of (packets.front().bytes));

    // A machine too busy to run the clock's thread for a tenth of a second has it drop the
    // pieces that fell due meanwhile rather than send them late (as under Wine, whose
    // threads get no real-time priority, beside busy processes): sequences may be missing,
    // but each whole one carries its own frame, two or more on from the one before.
    MtcAssembler assembler;
    auto wholeSequences = 0;
    auto lastLabel = firstLabel - 2;

    for (std::size_t i = 1; i < messages.size(); ++i)
    {
        if (const auto time = assembler.add (messages[i].bytes[1] >> 4, messages[i].bytes[1] & 0xf))
        {
            const auto label = label25 (time->hours, time->minutes, time->seconds, time->frames);
            EXPECT_EQ ((label - firstLabel) % 2, 0) << "message " << i;
            EXPECT_GE (label, lastLabel + 2) << "message " << i;
            lastLabel = label;
            ++wholeSequences;
        }
    }

    EXPECT_GE (wholeSequences, 6);
}

// With Art-Net alone the clock has 25 messages a second to send and wakes for those only;
// MTC turned on while playing adds its quarter frames from the next block on.
TEST_F (OutputsRealTime, WithoutMtcTheClockWakesForFramesOnly)
{
    LoopbackReceiver receiver ("127.0.0.19");
    ASSERT_TRUE (receiver.isBound());
    sendArtNetTo ("127.0.0.19");

    const auto clockSwitches = []
    { return KernelCounters::contextSwitchesOfThreadsNamed ("MTC_Thread").switches; };

    block (true, 60.0);
    const auto before = clockSwitches();
    const auto packets = receiver.receiveAtLeast (25);
    const auto wakeUps = clockSwitches() - before;

    ASSERT_EQ (packets.size(), 25u);
    if (KernelCounters::countsContextSwitches)
    {
        EXPECT_LE (wakeUps, 2 * (long) packets.size() + 2);
    }
    EXPECT_TRUE (sent().empty());

    processor->change (&Settings::midienabled, true);
    block (true, 61.0);
    const auto quarterFrames = [this]
    {
        const auto messages = sent();
        return std::count_if (messages.begin(), messages.end(), [] (const auto& message)
                              { return message.bytes.size() == 2 && message.bytes[0] == 0xf1; });
    };
    EXPECT_TRUE (waitUntil ([&]
                            { return quarterFrames() >= 40; }));
    block (false, 61.5);
}

// Past the last frame label (about 2.7 years in at 25 fps) no frame ever falls due. The
// clock must still sleep between ticks: CPU like an hour in, and nothing sent.
TEST_F (OutputsRealTime, PlayingPastTheLastLabelCostsLikeAnHourIn)
{
    LoopbackReceiver receiver ("127.0.0.13");
    ASSERT_TRUE (receiver.isBound());
    sendArtNetTo ("127.0.0.13");

    const auto playFor2Seconds = [&] (double seconds)
    {
        const auto before = KernelCounters::processCpuSeconds();
        block (true, seconds);
        auto packets = receiver.receiveFor (2000);
        block (false, seconds);
        receiver.receiveFor (50);
        return std::pair { KernelCounters::processCpuSeconds() - before, packets.size() };
    };

    const auto [cpuAtOneHour, packetsAtOneHour] = playFor2Seconds (3600.0);
    const auto [cpuFarOut, packetsFarOut] = playFor2Seconds (1.0e8);

    EXPECT_NEAR ((double) packetsAtOneHour, 50.0, 1.0); // 24 fps's 48 lies outside
    EXPECT_EQ (packetsFarOut, 0u);
    EXPECT_LT (cpuFarOut, cpuAtOneHour + 0.5) << "at one hour " << cpuAtOneHour << " s";
}

// Following the project, MTC, Art-Net and MMC take the rate and start time the host
// reports, also when they change while playing, and for as little as one block.
TEST_F (OutputsLive, OutputsFollowTheProjectsRateAndStart)
{
    LoopbackReceiver receiver ("127.0.0.21");
    ASSERT_TRUE (receiver.isBound());
    processor->change (&Settings::followProject, true);
    processor->change (&Settings::midienabled, true);
    processor->change (&Settings::mmcenabled, true);
    sendArtNetTo ("127.0.0.21");

    /** The first full frame from message `from` on, once it arrived. */
    const auto fullFrameFrom = [this] (std::size_t from)
    {
        std::vector<juce::uint8> full;
        waitUntil ([&]
                   {
            const auto messages = sent();
            const auto found = std::find_if (messages.begin() + (std::ptrdiff_t) std::min (from, messages.size()), messages.end(), [] (const auto& m)
                                             { return m.bytes.size() == 10; });
            if (found != messages.end())
                full = found->bytes;
            return ! full.empty(); });
        return full;
    };

    /** Whether a packet of this Art-Net type arrives within the next hundred. */
    const auto artNetTypeArrives = [&receiver] (int type)
    {
        for (int i = 0; i < 100; ++i)
            if (const auto packets = receiver.receiveAtLeast (1); ! packets.empty() && packets.front().bytes[18] == type)
                return true;

        return false;
    };

    // 30 fps from 00:59:30:00, ten seconds in.
    playHead.frameRateBase = 30;
    playHead.projectStartSeconds = 3570.0;
    block (true, 10.0);
    auto full = fullFrameFrom (0);
    ASSERT_EQ (full.size(), 10u);
    EXPECT_EQ (full[5], 0x60); // rate code 3, hour 0
    EXPECT_EQ (timecodeText (0, full[6], full[7], full[8] & ~1), "00:59:40:00");
    EXPECT_TRUE (artNetTypeArrives (3));

    // The project moves to 23.976 fps from two hours while playing, then gives 25 fps for
    // a single block and goes back.
    playHead.frameRateBase = 24;
    playHead.frameRatePullDown = true;
    playHead.projectStartSeconds = 7200.0;
    auto from = sent().size();
    block (true, 10.01);
    full = fullFrameFrom (from);
    ASSERT_EQ (full.size(), 10u);
    EXPECT_EQ (full[5], 0x02); // rate code 0, hour 2
    EXPECT_TRUE (artNetTypeArrives (0));

    playHead.frameRateBase = 25;
    playHead.frameRatePullDown = false;
    block (true, 10.02);
    playHead.frameRateBase = 24;
    playHead.frameRatePullDown = true;
    from = sent().size();
    block (true, 10.03);
    ASSERT_TRUE (waitUntil ([&]
                            { return mtcStreamFault (sentSince (from), 24, 2).empty(); }))
        << mtcStreamFault (sentSince (from), 24, 2);
    EXPECT_EQ (fullFrameFrom (from)[5], 0x02);

    // Stopped: the Locate carries the project's rate and time.
    from = sent().size();
    block (false, 10.03);
    ASSERT_TRUE (waitUntil ([&]
                            { return ! sent().empty() && sent().back().bytes.size() == 13; }));
    const auto locate = sent().back().bytes;
    EXPECT_EQ (locate[7], 0x02);
    EXPECT_EQ (locate[8], 0x00);
}

// Still: while the transport stands, Art-Net carries its frame once per frame period, and
// MTC one full frame per new position, never a quarter frame; play starts MTC afresh.
TEST_F (OutputsLive, StillSendsTheStandingFrame)
{
    LoopbackReceiver receiver ("127.0.0.22");
    ASSERT_TRUE (receiver.isBound());
    processor->change (&Settings::still, true);
    processor->change (&Settings::midienabled, true);
    sendArtNetTo ("127.0.0.22");

    const auto fullFrameLabels = [this]
    {
        std::vector<int> labels;

        for (const auto& message : sent())
            if (message.bytes.size() == 10)
                labels.push_back (label25 (message.bytes[5] & 0x1f, message.bytes[6], message.bytes[7], message.bytes[8]));

        return labels;
    };

    // Standing at 01:02:03:04 for 26 frame periods, blocks now and then at the same place.
    block (false, 3723.16);
    auto packets = receiver.receiveAtLeast (1);
    const auto more = receiver.receiveAtLeast (25);
    block (false, 3723.16);
    packets.insert (packets.end(), more.begin(), more.end());
    ASSERT_EQ (packets.size(), 26u);

    for (const auto& packet : packets)
        EXPECT_EQ (label25Of (packet.bytes), label25 (1, 2, 3, 4));

    EXPECT_NEAR (arrivalPeriodMs (packets), 40.0, 1.0);
    ASSERT_TRUE (waitUntil ([&]
                            { return ! fullFrameLabels().empty(); }));
    EXPECT_EQ (fullFrameLabels(), (std::vector<int> { label25 (1, 2, 3, 4) }));

    // A locate: the packets and one more full frame carry the new position.
    block (false, 7200.0);
    block (false, 7200.0);
    ASSERT_TRUE (waitUntil ([&]
                            { return fullFrameLabels().size() == 2; }));
    EXPECT_EQ (fullFrameLabels().back(), label25 (2, 0, 0, 0));
    EXPECT_TRUE (waitUntil ([&]
                            { return label25Of (receiver.receiveAtLeast (1).front().bytes) == label25 (2, 0, 0, 0); }));

    const auto quarterFrames = [this]
    {
        const auto messages = sent();
        return std::count_if (messages.begin(), messages.end(), [] (const auto& m)
                              { return m.bytes.size() == 2; });
    };
    EXPECT_EQ (quarterFrames(), 0);

    // Play: a full frame, then quarter frames.
    block (true, 7200.0);
    ASSERT_TRUE (waitUntil ([&]
                            { return quarterFrames() >= 16; }));
    block (false, 7200.5);
    EXPECT_TRUE (waitUntil ([&]
                            { return fullFrameLabels().size() == 4; })); // the play's, and the new standing position's
    EXPECT_GE (fullFrameLabels()[2], label25 (2, 0, 0, 0));
    EXPECT_LE (fullFrameLabels()[2], label25 (2, 0, 0, 1));
}

// A test run, with no audio block at all: Art-Net every frame and MTC from a full frame,
// from the start time at the rate in use. Pressed again, it stops; the host's play ends it,
// and MTC follows the host from a full frame.
TEST_F (OutputsLive, ATestRunsWithoutTheTransportUntilTheHostPlays)
{
    LoopbackReceiver receiver ("127.0.0.23");
    ASSERT_TRUE (receiver.isBound());
    processor->change (&Settings::midienabled, true);
    sendArtNetTo ("127.0.0.23");
    processor->change (&Settings::testStart, { 10, 0, 0, 0 });

    const auto start = label25 (10, 0, 0, 0);
    processor->startTest();
    const auto packets = receiver.receiveAtLeast (25);
    ASSERT_EQ (packets.size(), 25u);

    for (std::size_t i = 0; i < packets.size(); ++i)
        EXPECT_EQ (label25Of (packets[i].bytes), start + (int) i) << "packet " << i;

    EXPECT_NEAR (arrivalPeriodMs (packets), 40.0, 1.0);
    ASSERT_TRUE (waitUntil ([&]
                            { return sent().size() >= 1 + 8 * 6; }));
    const auto testMtc = sent();
    EXPECT_EQ (mtcStreamFault (testMtc, 25, 6), "");
    EXPECT_EQ (label25 (testMtc.front().bytes[5] & 0x1f, testMtc.front().bytes[6], testMtc.front().bytes[7], testMtc.front().bytes[8]), start);

    // Pressed again: nothing more, until it is pressed once more.
    processor->endTest();
    receiver.receiveUntilQuiet();
    const auto sentAtEnd = sent().size();
    EXPECT_TRUE (receiver.receiveFor (200).empty());
    EXPECT_EQ (sent().size(), sentAtEnd);

    processor->startTest();
    EXPECT_EQ (label25Of (receiver.receiveAtLeast (1).front().bytes), start);
    ASSERT_TRUE (waitUntil ([&]
                            { return sent().size() > sentAtEnd; })); // the run's full frame

    // The host plays: MTC starts afresh at its position, after at most the pieces that were
    // on their way.
    const auto sentBeforePlay = sent().size();
    block (true, 7200.0);
    EXPECT_FALSE (processor->isTestRunning());
    ASSERT_TRUE (waitUntil ([&]
                            { return sentSince (sentBeforePlay).size() >= 1 + 8 * 3; }));
    block (false, 7200.1);

    auto played = sentSince (sentBeforePlay);
    const auto fullFrame = std::find_if (played.begin(), played.end(), [] (const auto& m)
                                         { return m.bytes.size() == 10; });
    ASSERT_NE (fullFrame, played.end());
    EXPECT_LE (fullFrame - played.begin(), 8);
    EXPECT_GE (label25 (fullFrame->bytes[5] & 0x1f, fullFrame->bytes[6], fullFrame->bytes[7], fullFrame->bytes[8]), label25 (2, 0, 0, 0));
    EXPECT_LE (label25 (fullFrame->bytes[5] & 0x1f, fullFrame->bytes[6], fullFrame->bytes[7], fullFrame->bytes[8]), label25 (2, 0, 0, 1));
    played.erase (played.begin(), fullFrame);
    EXPECT_EQ (mtcStreamFault (played, 25, 2), "");
}

// The user bits follow every full frame: the one that starts play, and the one a standing
// transport cues with Still.
TEST_F (OutputsMtc, UserBitsFollowEachFullFrame)
{
    processor->change (&Settings::midienabled, true);
    processor->change (&Settings::still, true);
    processor->change (&Settings::userBits, "2026-12-13 +01:00");
    const std::vector<juce::uint8> userBits { 0xF0, 0x7F, 0x7F, 0x01, 0x02, 3, 1, 2, 1, 6, 2, 5, 2, 0x02, 0xF7 };

    block (true, 3723.16);
    ASSERT_TRUE (waitUntil ([&]
                            { return sent().size() >= 2 + 8; }));
    block (false, 7200.0);
    ASSERT_TRUE (waitUntil ([&]
                            {
                                const auto messages = sent();
                                return messages.back().bytes.size() == userBits.size() && std::count_if (messages.begin(), messages.end(), [] (const auto& m)
                                                                                                        { return m.bytes.size() == 10; })
                                                                                              == 2; }));

    const auto messages = sent();
    EXPECT_EQ (messages[0].bytes.size(), 10u);
    EXPECT_EQ (messages[1].bytes, userBits);
    EXPECT_EQ (messages[2].bytes.size(), 2u);

    for (std::size_t i = 1; i < messages.size(); ++i)
        EXPECT_EQ (messages[i].bytes.size() == userBits.size(), messages[i - 1].bytes.size() == 10) << "message " << i;
}

TEST_F (OutputsLive, DestroyingWhilePlayingEndsAllOutput)
{
    LoopbackReceiver receiver ("127.0.0.11");
    ASSERT_TRUE (receiver.isBound());
    processor->change (&Settings::midienabled, true);
    sendArtNetTo ("127.0.0.11");

    block (true, 5.0);
    ASSERT_FALSE (receiver.receiveAtLeast (1).empty());
    ASSERT_TRUE (waitUntil ([this]
                            { return ! sent().empty(); }));
    processor->setPlayHead (nullptr);
    processor.reset();

    const auto sentAtDestruction = sent().size();

    // Packets sent before the end may still be on their way (Wine's sockets deliver late
    // under load). Output that went on would keep the receiver from getting quiet and show
    // in the checks below.
    receiver.receiveUntilQuiet();

    EXPECT_GT (sentAtDestruction, 0u);
    EXPECT_EQ (sent().size(), sentAtDestruction);
    EXPECT_TRUE (receiver.receiveFor (100).empty());
    EXPECT_EQ (destinations->getPortEvents().back(), "close desk");
}
