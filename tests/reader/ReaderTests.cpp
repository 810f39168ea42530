// The reader plug-in around its engine: the input passed through or replaced by the LTC
// regenerated, the settings stored and restored, the timecode of an LTC input sent on as MTC
// and Art-Net until the freewheel ends.
#include "KernelCounters.h"
#include "reader/ReaderProcessor.h"
#include "support/ArtTimeCode.h"
#include "support/InMemoryMidiDestinations.h"
#include "support/LoopbackReceiver.h"
#include "support/LtcEdges.h"
#include "support/LtcTransport.h"
#include "support/MtcStream.h"
#include "support/TimecodeText.h"
#include "support/Varispeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;
constexpr int firstLabel = 89997; ///< 00:59:59:22 at 25 fps: the turn of the second, three frames on, tells the rate
constexpr int locatedLabel = 180000; ///< 02:00:00:00 at 25 fps

/** LTC at 25 fps from firstLabel, as a player's audio track carries it, with user bits when given. */
std::vector<float> ltcInput (double seconds, mirelka::UserBits userBits = {})
{
    mirelka::Transport transport { sampleRate, 1, (double) firstLabel };
    transport.userBits = userBits;
    return transport.render ((std::size_t) (seconds * sampleRate));
}

struct ReaderFixture : ::testing::Test
{
    std::shared_ptr<InMemoryMidiDestinations> destinations = std::make_shared<InMemoryMidiDestinations>();
    std::unique_ptr<TimecodeReaderAudioProcessor> processor = std::make_unique<TimecodeReaderAudioProcessor> (destinations);

    void SetUp() override { processor->setPlayConfigDetails (2, 2, sampleRate, blockSize); }

    /** What the right channel carries where set; half the input where not. */
    const std::vector<float>* rightChannel = nullptr;

    /** Plays the input through the processor, on the left channel with half of it (or
        rightChannel) on the right, block by block; at the input's own pace when in real
        time. Returns what came out of each channel.
    */
    std::array<std::vector<float>, 2> play (const std::vector<float>& input, bool realTime = false)
    {
        std::array<std::vector<float>, 2> output;
        const auto startMs = mirelka::TimecodeGeneratorHiRes::readingMs();

        for (std::size_t done = 0; done + blockSize <= input.size(); done += blockSize)
        {
            if (realTime)
                while (mirelka::TimecodeGeneratorHiRes::readingMs() < startMs + 1000.0 * (double) done / sampleRate)
                    std::this_thread::sleep_for (std::chrono::microseconds (200));

            juce::AudioBuffer<float> buffer (2, blockSize);
            buffer.copyFrom (0, 0, input.data() + done, blockSize);
            if (rightChannel != nullptr)
                buffer.copyFrom (1, 0, rightChannel->data() + done, blockSize);
            else
                buffer.copyFrom (1, 0, input.data() + done, blockSize, 0.5f);
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                output[(std::size_t) channel].insert (output[(std::size_t) channel].end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + blockSize);
        }

        return output;
    }
};

using ProcessorReader = ReaderFixture;

/** The reader with MTC to a destination in memory and Art-Net to a loopback address. */
struct OutputsReader : ReaderFixture
{
    void sendOnTo (const juce::String& address)
    {
        destinations->addDestination ("Desk", "desk");
        processor->change (&ReaderSettings::midistring, juce::String ("Desk"));
        processor->getOutputs().updateMidiOutput();
        processor->change (&ReaderSettings::midienabled, true);
        processor->change (&ReaderSettings::artnetenabled, true);
        processor->change (&ReaderSettings::ip, address);
    }

    struct Received
    {
        std::vector<LoopbackReceiver::Datagram> packets;
        double startMs = 0; ///< when the first block was played, on the receiver's clock
    };

    /** Plays the input in real time while receiving Art-Net; then, if asked, on until the
        packets stop (a freewheel sends one each frame until it ends).
    */
    Received playReceiving (const std::vector<float>& input, LoopbackReceiver& receiver, bool untilTheOutputsStop)
    {
        Received received;
        std::atomic<bool> played { false };
        std::thread receiving ([&]
                               {
            received.packets = receiver.receiveUntilFinished ([&] { return played.load(); });

            if (untilTheOutputsStop)
                for (auto& packet : receiver.receiveUntilQuiet (200.0))
                    received.packets.push_back (std::move (packet)); });
        received.startMs = juce::Time::getMillisecondCounterHiRes();
        play (input, true);
        played = true;
        receiving.join();
        return received;
    }

    std::vector<InMemoryMidiDestinations::SentMessage> fullFramesSent() const
    {
        auto sent = destinations->getSentMessages();
        std::erase_if (sent, [] (const auto& m)
                       { return ! (m.bytes.size() == 10 && m.bytes[0] == 0xf0 && m.bytes[4] == 0x01); });
        return sent;
    }

    long quarterFramesSent() const
    {
        const auto sent = destinations->getSentMessages();
        return std::count_if (sent.begin(), sent.end(), [] (const auto& m)
                              { return m.bytes.size() == 2 && m.bytes[0] == 0xf1; });
    }
};

/** The label a whole 25 fps ArtTimeCode packet carries; -1 for anything else. */
int labelOf (const LoopbackReceiver::Datagram& packet) { return label25Of (packet.bytes); }

/** How long after its frame began in the input each packet from one on arrived: frame L
    begins (L - firstLabel) frames after the first block of an input from firstLabel arrived.
*/
std::vector<double> latenessOf (const std::vector<LoopbackReceiver::Datagram>& packets, double startMs, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    std::vector<double> lateness;

    for (auto i = from; i < std::min (to, packets.size()); ++i)
        lateness.push_back (packets[i].atMs - (startMs + 40.0 * (labelOf (packets[i]) - firstLabel)));

    return lateness;
}

double medianOf (std::vector<double> values)
{
    std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t) values.size() / 2, values.end());
    return values[values.size() / 2];
}

/** How far the median packet may lie from where it is due, in milliseconds: under Wine,
    whose threads get no real-time priority and which tells no wait for a processor, a busy
    machine holds the clock's thread back by up to a frame.
*/
constexpr double medianLatenessTolerance = KernelCounters::countsRunQueueWait ? 5.0 : 40.0;

std::string labelText (const mirelka::DecodedLtcFrame& frame)
{
    return timecodeText (frame.hours, frame.minutes, frame.seconds, frame.frames);
}

/** Each frame regenerated against the input's frame of the same label: the input has it,
    and the regenerated one begins within a sample of it and carries the same 80 bits.
*/
void expectEachFrameAsTheInputs (const std::vector<mirelka::DecodedLtcFrame>& sent, const std::vector<mirelka::DecodedLtcFrame>& read)
{
    for (const auto& frame : sent)
    {
        const auto same = std::find_if (read.begin(), read.end(), [&] (const auto& in)
                                        { return labelText (in) == labelText (frame); });
        ASSERT_NE (same, read.end()) << labelText (frame);
        EXPECT_NEAR ((double) frame.startSample, (double) same->startSample, 1.0) << labelText (frame);
        EXPECT_EQ (frame.bits, same->bits) << labelText (frame);
    }
}
} // namespace

// A backup LTC on the second channel carries the outputs over the main's dropout: the
// regenerated LTC reads on frame after frame, each where the last left off, as if the main
// had never gone, though the backup runs a third of a frame behind on a clock 20 ppm slow
// (the difference melts away at a hundredth of the pace: a frame's length changes by no more
// than twice that, at the frame that takes the melting up). A mono track with Backup LTC on reads its one channel, and stops with it until
// it returns.
TEST_F (ProcessorReader, ABackupOnTheSecondChannelCarriesTheOutputsOverTheMainsDropout)
{
    const auto playTwo = [this] (const std::vector<float>& main, const std::vector<float>* backup)
    {
        processor->setPlayConfigDetails (backup != nullptr ? 2 : 1, backup != nullptr ? 2 : 1, sampleRate, blockSize);
        std::vector<float> output;

        for (std::size_t done = 0; done + blockSize <= main.size(); done += blockSize)
        {
            juce::AudioBuffer<float> buffer (backup != nullptr ? 2 : 1, blockSize);
            buffer.copyFrom (0, 0, main.data() + done, blockSize);

            if (backup != nullptr)
                buffer.copyFrom (1, 0, backup->data() + done, blockSize);

            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        return output;
    };

    processor->change (&ReaderSettings::regenerate, true);
    processor->change (&ReaderSettings::backupLtc, true);
    const mirelka::Transport behind { sampleRate * (1.0 - 20.0e-6), 1, firstLabel - 1.0 / 3.0 };
    const auto backup = behind.render ((std::size_t) (5.0 * sampleRate));
    auto main = ltcInput (5.0);
    std::fill (main.begin() + (std::ptrdiff_t) (1.5 * sampleRate), main.begin() + (std::ptrdiff_t) (3.0 * sampleRate), 0.0f);

    const mirelka::Transport transport { sampleRate, 1, (double) firstLabel };
    const auto frames = transport.decode (playTwo (main, &backup));
    ASSERT_GE (frames.size(), 110u);

    for (std::size_t i = 1; i < frames.size(); ++i)
    {
        const auto label = [&frames] (std::size_t at)
        { return ((frames[at].hours * 60 + frames[at].minutes) * 60 + frames[at].seconds) * 25 + frames[at].frames; };
        ASSERT_EQ (label (i), label (i - 1) + 1) << labelText (frames[i]);
        ASSERT_NEAR ((double) (frames[i].startSample - frames[i - 1].startSample), sampleRate / 25.0, 2.0 + 0.02 * sampleRate / 25.0) << labelText (frames[i]);
    }

    processor = std::make_unique<TimecodeReaderAudioProcessor> (destinations);
    processor->change (&ReaderSettings::regenerate, true);
    processor->change (&ReaderSettings::backupLtc, true);
    const auto mono = transport.decode (playTwo (main, nullptr));
    ASSERT_GE (mono.size(), 2u);
    auto longestGap = 0.0;

    for (std::size_t i = 1; i < mono.size(); ++i)
        longestGap = std::max (longestGap, (double) (mono[i].startSample - mono[i - 1].startSample) / sampleRate);

    EXPECT_GT (longestGap, 0.5) << "the freewheel, then nothing until the main returns";
    EXPECT_EQ (processor->reading().state, mirelka::ReadingState::locked);
}

// The backup's settings reach the reader's engine: ten frames to miss fail over eight frames
// later than two, and with Return to main off the outputs stay on the backup.
TEST_F (ProcessorReader, TheBackupsSettingsDecideItsFailoverAndReturn)
{
    const auto backup = ltcInput (5.0);
    auto main = backup;
    std::fill (main.begin() + (std::ptrdiff_t) (1.5 * sampleRate), main.begin() + (std::ptrdiff_t) (3.0 * sampleRate), 0.0f);

    struct Sources
    {
        std::optional<double> backupFromSeconds;
        mirelka::LtcSource last = mirelka::LtcSource::main;
    };

    const auto play = [&] (int failoverFrames, bool returnToMain)
    {
        processor = std::make_unique<TimecodeReaderAudioProcessor> (destinations);
        processor->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor->change (&ReaderSettings::backupLtc, true);
        processor->change (&ReaderSettings::failoverFrames, failoverFrames);
        processor->change (&ReaderSettings::returnToMain, returnToMain);
        Sources sources;

        for (std::size_t done = 0; done + blockSize <= main.size(); done += blockSize)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            buffer.copyFrom (0, 0, main.data() + done, blockSize);
            buffer.copyFrom (1, 0, backup.data() + done, blockSize);
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
            sources.last = processor->reading().source;

            if (sources.last == mirelka::LtcSource::backup && ! sources.backupFromSeconds.has_value())
                sources.backupFromSeconds = (double) done / sampleRate;
        }

        return sources;
    };

    const auto two = play (2, true);
    const auto ten = play (10, true);
    ASSERT_TRUE (two.backupFromSeconds.has_value());
    ASSERT_TRUE (ten.backupFromSeconds.has_value());
    EXPECT_NEAR (*ten.backupFromSeconds - *two.backupFromSeconds, 8.0 / 25.0, 0.5 / 25.0 + blockSize / sampleRate);
    EXPECT_EQ (two.last, mirelka::LtcSource::main);
    EXPECT_EQ (play (2, false).last, mirelka::LtcSource::backup);
}

// The regenerated LTC as set on the reader: at the level chosen on the channel chosen, with
// SMPTE's 40 µs edges where set (as a converter puts them on the cable), while the other
// channel passes as it came; each frame
// carries every bit of the input's frame of the same label: all eight user-bit groups, the
// date's flag, the rest.
TEST_F (ProcessorReader, TheRegeneratedLtcTakesItsLevelChannelAndEdgesAndEveryBit)
{
    mirelka::Transport transport { sampleRate, 1, (double) firstLabel };
    transport.userBits = *mirelka::readUserBits ("2026-12-13 +01:00").bits;
    const auto input = transport.render ((std::size_t) (1.5 * sampleRate));

    processor->change (&ReaderSettings::regenerate, true);
    processor->change (&ReaderSettings::ltcLevel, -18.0);
    processor->change (&ReaderSettings::ltcChannel, (int) mirelka::LtcChannel::right);
    processor->change (&ReaderSettings::smpteRiseTime, true);
    const auto out = play (input);

    EXPECT_TRUE (std::equal (out[0].begin(), out[0].end(), input.begin())) << "the left channel passes as it came";
    EXPECT_NEAR (20.0 * std::log10 (peakOf (out[1])), -18.0, 0.1);

    const std::vector<float> aQuarterSecond (out[1].begin() + (std::ptrdiff_t) (0.5 * sampleRate), out[1].begin() + (std::ptrdiff_t) (0.75 * sampleRate));
    const auto edges = bandLimitedEdgesOf (aQuarterSecond, peakOf (out[1]));
    ASSERT_GE (edges.size(), 300u);

    for (const auto& edge : edges)
        ASSERT_NEAR (1.0e6 * edge.riseSamples / sampleRate, 40.0, 10.0) << "edge at sample " << edge.zeroCrossing;

    const auto read = transport.decode (input);
    const auto sent = transport.decode (out[1]);
    ASSERT_GE (sent.size(), 30u);

    expectEachFrameAsTheInputs (sent, read);
}

// Without regeneration the input leaves as it came, on both channels; regenerated, the
// channels chosen carry the LTC read, frame for frame where the input's frames are, and the
// other channel passes as it came.
TEST_F (ProcessorReader, PassesTheInputOrRegeneratesIt)
{
    const auto input = ltcInput (1.5);
    const auto passed = play (input);
    EXPECT_TRUE (std::equal (passed[0].begin(), passed[0].end(), input.begin()));

    for (std::size_t i = 0; i < passed[1].size(); ++i)
        ASSERT_EQ (passed[1][i], input[i] * 0.5f) << i;

    // A new instance regenerating onto the channels chosen.
    const auto regenerating = [this, &input] (mirelka::LtcChannel channel)
    {
        processor = std::make_unique<TimecodeReaderAudioProcessor> (destinations);
        processor->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor->change (&ReaderSettings::regenerate, true);
        processor->change (&ReaderSettings::ltcChannel, (int) channel);
        return play (input);
    };

    const auto regenerated = regenerating (mirelka::LtcChannel::both);
    EXPECT_EQ (regenerated[0], regenerated[1]);

    const mirelka::Transport transport { sampleRate, 1, (double) firstLabel };
    const auto read = transport.decode (input);
    const auto sent = transport.decode (regenerated[0]);
    ASSERT_GE (sent.size(), 30u);

    expectEachFrameAsTheInputs (sent, read);

    const auto leftOnly = regenerating (mirelka::LtcChannel::left);
    EXPECT_EQ (leftOnly[0], regenerated[0]);
    EXPECT_EQ (leftOnly[1], passed[1]) << "the right channel passes as it came";
}

// Every setting comes back from a saved state; a state without the freewheel has the default.
TEST_F (ProcessorReader, SettingsAreStoredAndRestored)
{
    processor->change (&ReaderSettings::midienabled, true);
    processor->change (&ReaderSettings::ip, juce::String ("127.0.0.30"));
    processor->change (&ReaderSettings::mtcArtnetDelayMs, -25);
    processor->change (&ReaderSettings::freewheelFrames, 25);
    processor->change (&ReaderSettings::jam, true);
    processor->change (&ReaderSettings::ltcLevel, -12.5);

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    TimecodeReaderAudioProcessor restored (destinations);
    restored.setStateInformation (state.getData(), (int) state.getSize());

    const auto saved = std::as_const (processor->getSettings()).all();
    const auto taken = std::as_const (restored.getSettings()).all();

    for (std::size_t i = 0; i < saved.size(); ++i)
        EXPECT_EQ (taken[i]->storedText(), saved[i]->storedText()) << saved[i]->key;

    // What was set, as set, written out rather than taken from the code that stores it.
    const auto& settings = restored.getSettings();
    EXPECT_TRUE (settings.midienabled.get());
    EXPECT_EQ (settings.ip.get(), "127.0.0.30");
    EXPECT_EQ (settings.mtcArtnetDelayMs.get(), -25);
    EXPECT_EQ (settings.freewheelFrames.get(), 25);
    EXPECT_TRUE (settings.jam.get());
    EXPECT_EQ (settings.ltcLevel.get(), -12.5);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("mtcArtnetDelayMs"), "-25");
    EXPECT_EQ (xml->getStringAttribute ("freewheelFrames"), "25");

    const juce::XmlElement withoutFreewheel ("state");
    juce::MemoryBlock oldState;
    juce::AudioProcessor::copyXmlToBinary (withoutFreewheel, oldState);
    restored.setStateInformation (oldState.getData(), (int) oldState.getSize());
    EXPECT_EQ (restored.getSettings().freewheelFrames.get(), 10);
}

// An LTC input at real speed: Art-Net carries each frame read once, in order, from within
// a few frames of the input's start, each packet leaving when its frame begins in the
// input; MTC starts with a full frame of the input's hour at 25 fps, followed by the
// input's user bits. A second of silence after it: the outputs run on for the freewheel's
// ten frames, then stop.
TEST_F (OutputsReader, LtcInIsSentOnUntilTheFreewheelEnds)
{
    LoopbackReceiver receiver ("127.0.0.31");
    ASSERT_TRUE (receiver.isBound());
    sendOnTo ("127.0.0.31");

    constexpr double ltcSeconds = 1.2;
    const auto userBits = *mirelka::readUserBits ("0A1B2C3D").bits;
    auto input = ltcInput (ltcSeconds, userBits);
    input.resize (input.size() + (std::size_t) sampleRate, 0.0f);
    const auto [packets, startMs] = playReceiving (input, receiver, true);

    ASSERT_GE (packets.size(), 30u);
    EXPECT_GE (labelOf (packets.front()), firstLabel + 2);
    EXPECT_LE (labelOf (packets.front()), firstLabel + 8);

    for (std::size_t i = 1; i < packets.size(); ++i)
        EXPECT_EQ (labelOf (packets[i]), labelOf (packets[i - 1]) + 1) << "packet " << i;

    const auto lastRead = firstLabel + (int) (ltcSeconds * 25.0) - 1;
    EXPECT_GE (labelOf (packets.back()), lastRead + 8);
    EXPECT_LE (labelOf (packets.back()), lastRead + 12);

    // Within half a block of its frame's start: a packet sent a block late, or a pace a
    // quarter of a millisecond a frame off, ends outside it over these forty packets.
    EXPECT_NEAR (medianOf (latenessOf (packets, startMs)), 0.0, medianLatenessTolerance) << "the median packet's lateness, ms";

    const auto cued = fullFramesSent();
    ASSERT_EQ (cued.size(), 1u);
    EXPECT_EQ (cued[0].bytes[5], (1 << 5) | 1) << "25 fps, hour 1";
    EXPECT_GT (quarterFramesSent(), 80);

    const auto sent = destinations->getSentMessages();
    // The user bits 0A1B2C3D as MTC's user-bits message carries them, a group a byte.
    const std::vector<juce::uint8> expectedUserBits { 0xf0, 0x7f, 0x7f, 0x01, 0x02, 0x00, 0x0a, 0x01, 0x0b, 0x02, 0x0c, 0x03, 0x0d, 0x00, 0xf7 };
    EXPECT_TRUE (std::any_of (sent.begin(), sent.end(), [&] (const auto& m)
                              { return std::equal (m.bytes.begin(), m.bytes.end(), expectedUserBits.begin(), expectedUserBits.end()); }));
}

// LTC at each rate read in real time: MTC reads as a receiver that connects reads it, one
// full frame of a label the input had, at the rate's code, then every quarter-frame piece
// in order, each sequence two frames on from the last and carrying the same rate code.
TEST_F (OutputsReader, MtcIsTheInputsStreamAtEveryRate)
{
    for (mirelka::FrameRateIndex rate = 0; rate < mirelka::numFrameRates; ++rate)
    {
        SCOPED_TRACE (::testing::Message() << "rate " << rate);
        const auto& frameRate = mirelka::frameRates[(std::size_t) rate];
        destinations = std::make_shared<InMemoryMidiDestinations>();
        processor = std::make_unique<TimecodeReaderAudioProcessor> (destinations);
        processor->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        destinations->addDestination ("Desk", "desk");
        processor->change (&ReaderSettings::midistring, juce::String ("Desk"));
        processor->getOutputs().updateMidiOutput();
        processor->change (&ReaderSettings::midienabled, true);

        // From three frames before 01:00:00:00, whose turn of the second tells the rate.
        const auto oneHour = frameRate.dropFrame ? 107892.0 : 3600.0 * frameRate.nominalFps;
        const mirelka::Transport transport { sampleRate, rate, oneHour - 3.0 };
        play (transport.render ((std::size_t) (3.0 * sampleRate)), true);
        processor.reset();

        const auto sent = destinations->getSentMessages();
        const auto cued = std::count_if (sent.begin(), sent.end(), [] (const auto& m)
                                         { return m.bytes.size() == 10 && m.bytes[4] == 0x01; });
        ASSERT_EQ (cued, 1);
        const auto& full = std::find_if (sent.begin(), sent.end(), [] (const auto& m)
                                         { return m.bytes.size() == 10; })
                               ->bytes;
        EXPECT_EQ (full[5] >> 5, frameRate.smpteRateCode);
        const auto fullLabel = (((full[5] & 0x1f) * 60 + full[6]) * 60 + full[7]) * frameRate.nominalFps + full[8];
        const auto inputFirst = 3600 * frameRate.nominalFps - 3;
        EXPECT_GE (fullLabel, inputFirst);
        EXPECT_LE (fullLabel, inputFirst + (int) (3.0 * frameRate.nominalFps));
        EXPECT_EQ (mtcStreamFault (sent, frameRate.nominalFps, (int) (frameRate.nominalFps * 0.75)), "");
    }
}

// A locate at the source relocks at once: Art-Net goes on from the new place and MTC
// starts there again with a full frame. With Jam, the outputs run on through silence well
// past the freewheel, counting on from the last frame read.
// The main cut for a second with a backup in step on the right channel: Art-Net runs on one
// packet a frame, label after label, through the failover and the return, and MTC sends no
// second full frame: a receiver never sees the change of source.
TEST_F (OutputsReader, ABackupCarriesArtNetAndMtcOverTheMainsDropout)
{
    LoopbackReceiver receiver ("127.0.0.35");
    ASSERT_TRUE (receiver.isBound());
    sendOnTo ("127.0.0.35");
    processor->change (&ReaderSettings::backupLtc, true);

    // The backup runs a third of a frame behind the main, on a clock 20 ppm slow.
    const mirelka::Transport behind { sampleRate * (1.0 - 20.0e-6), 1, firstLabel - 1.0 / 3.0 };
    const auto backup = behind.render ((std::size_t) (4.5 * sampleRate));
    auto main = ltcInput (4.5);
    std::fill (main.begin() + (std::ptrdiff_t) (1.5 * sampleRate), main.begin() + (std::ptrdiff_t) (2.5 * sampleRate), 0.0f);
    rightChannel = &backup;
    const auto [packets, startMs] = playReceiving (main, receiver, false);

    ASSERT_GE (packets.size(), 90u);

    for (std::size_t i = 1; i < packets.size(); ++i)
        ASSERT_EQ (labelOf (packets[i]), labelOf (packets[i - 1]) + 1) << "packet " << i;

    // Taken over where the main left off, not where the backup stands: the packets of the
    // backup's first half second leave as the main's before the cut did.
    const auto packetAt = [&] (double seconds)
    { return (std::size_t) (std::find_if (packets.begin(), packets.end(), [&] (const auto& packet)
                                          { return labelOf (packet) >= firstLabel + (int) (25.0 * seconds); })
                            - packets.begin()); };
    const auto beforeCut = medianOf (latenessOf (packets, startMs, packetAt (0.5), packetAt (1.5)));
    const auto afterFailover = medianOf (latenessOf (packets, startMs, packetAt (1.65), packetAt (2.15)));
    EXPECT_NEAR (afterFailover, beforeCut, medianLatenessTolerance) << "a third of a frame is " << 40.0 / 3.0 << " ms";

    EXPECT_EQ (fullFramesSent().size(), 1u);
    EXPECT_EQ (processor->reading().state, mirelka::ReadingState::locked);
}

// The delay moves MTC and Art-Net later (positive) or earlier (negative) than the input:
// each packet leaves its frame's start in the input plus the delay.
TEST_F (OutputsReader, TheDelayMovesTheOutputsLaterOrEarlier)
{
    LoopbackReceiver receiver ("127.0.0.36");
    ASSERT_TRUE (receiver.isBound());

    for (const auto delayMs : { 120, -120 })
    {
        SCOPED_TRACE (::testing::Message() << "delay " << delayMs << " ms");
        // A reader of its own for each: a host's blocks follow each other without a pause.
        processor = std::make_unique<TimecodeReaderAudioProcessor> (destinations);
        SetUp();
        processor->change (&ReaderSettings::artnetenabled, true);
        processor->change (&ReaderSettings::ip, juce::String ("127.0.0.36"));
        processor->change (&ReaderSettings::mtcArtnetDelayMs, delayMs);
        const auto [packets, startMs] = playReceiving (ltcInput (1.2), receiver, false);
        auto lateness = latenessOf (packets, startMs);
        ASSERT_GE (lateness.size(), 20u);
        EXPECT_NEAR (medianOf (lateness), delayMs, medianLatenessTolerance) << "the median packet's lateness, ms";
    }
}

TEST_F (OutputsReader, ALocateRelocksAndJamRunsOn)
{
    LoopbackReceiver receiver ("127.0.0.33");
    ASSERT_TRUE (receiver.isBound());
    sendOnTo ("127.0.0.33");
    processor->change (&ReaderSettings::jam, true);

    const auto userBits = *mirelka::readUserBits ("0A1B2C3D").bits;
    auto input = ltcInput (0.8, userBits);
    mirelka::Transport locatedTransport { sampleRate, 1, (double) locatedLabel };
    locatedTransport.userBits = userBits;
    const auto located = locatedTransport.render ((std::size_t) (0.8 * sampleRate));
    input.insert (input.end(), located.begin(), located.end());
    input.resize (input.size() + (std::size_t) sampleRate, 0.0f);
    const auto packets = playReceiving (input, receiver, false).packets; // Jam runs on: the silence is in the input

    ASSERT_GE (packets.size(), 50u);
    const auto jump = std::adjacent_find (packets.begin(), packets.end(), [] (const auto& a, const auto& b)
                                          { return labelOf (b) != labelOf (a) + 1; });
    ASSERT_NE (jump, packets.end());
    // The old place stops with the first frame read at the new one, which the second
    // confirms: a frame under way at the locate goes out, and no second one.
    EXPECT_LE (labelOf (*jump), firstLabel + 20 + 1);
    EXPECT_GE (labelOf (*(jump + 1)), locatedLabel + 1);
    EXPECT_LE (labelOf (*(jump + 1)), locatedLabel + 4);
    EXPECT_EQ (std::adjacent_find (jump + 1, packets.end(), [] (const auto& a, const auto& b)
                                   { return labelOf (b) != labelOf (a) + 1; }),
               packets.end())
        << "one jump only";
    EXPECT_GE (labelOf (packets.back()), locatedLabel + 20 + 20) << "Jam runs past the freewheel's ten frames";

    const auto cued = fullFramesSent();
    ASSERT_EQ (cued.size(), 2u);
    EXPECT_EQ (cued[0].bytes[5], (1 << 5) | 1) << "hour 1";
    EXPECT_EQ (cued[1].bytes[5], (1 << 5) | 2) << "hour 2";

    // Each full frame is followed by the input's user bits.
    const auto sent = destinations->getSentMessages();
    // The user bits 0A1B2C3D as MTC's user-bits message carries them, a group a byte.
    const std::vector<juce::uint8> expectedUserBits { 0xf0, 0x7f, 0x7f, 0x01, 0x02, 0x00, 0x0a, 0x01, 0x0b, 0x02, 0x0c, 0x03, 0x0d, 0x00, 0xf7 };
    int followedByUserBits = 0;

    for (std::size_t i = 0; i + 1 < sent.size(); ++i)
        if (sent[i].bytes.size() == 10 && sent[i].bytes[4] == 0x01)
            followedByUserBits += std::equal (sent[i + 1].bytes.begin(), sent[i + 1].bytes.end(), expectedUserBits.begin(), expectedUserBits.end()) ? 1 : 0;

    EXPECT_EQ (followedByUserBits, 2);

    // As a receiver reads it: from each full frame on, a whole stream from that place.
    const auto relock = std::find_if (sent.begin() + 1, sent.end(), [] (const auto& m)
                                      { return m.bytes.size() == 10 && m.bytes[4] == 0x01; });
    EXPECT_EQ (mtcStreamFault ({ sent.begin(), relock }, 25, 5), "") << "before the locate";
    EXPECT_EQ (mtcStreamFault ({ relock, sent.end() }, 25, 20), "") << "after it, through the Jam";
}

// 25 fps LTC played 3 % slow, then from the end of one of its frames 30 fps LTC elsewhere,
// in real time: every Art-Net packet and every MTC timecode (full frames, and the quarter
// frames assembled as a receiver does) carries, at its rate, a label the input had, but for
// the one frame of the old rate under way when the change is read; 30 fps goes out.
TEST_F (OutputsReader, OffSpeedAndARateChangeSendOnlyTheInputsLabels)
{
    LoopbackReceiver receiver ("127.0.0.34");
    ASSERT_TRUE (receiver.isBound());
    sendOnTo ("127.0.0.34");

    const mirelka::Transport at25 { sampleRate, 1, (double) firstLabel };
    const auto slow = mirelka::VarispeedPlay::of (at25.render ((std::size_t) (2.0 * sampleRate)), (std::size_t) (1.5 * sampleRate), sampleRate, [] (double)
                                                  { return 0.97; });
    const auto changeSample = (std::size_t) (std::floor (slow.renderPositions.back() / 1920.0) * 1920.0 / 0.97);
    auto input = std::vector<float> (slow.samples.begin(), slow.samples.begin() + (std::ptrdiff_t) changeSample);
    constexpr int firstAt30 = 108300; // 01:00:10:00
    const auto at30 = mirelka::Transport { sampleRate, 3, (double) firstAt30 }.render ((std::size_t) (1.5 * sampleRate));
    input.insert (input.end(), at30.begin(), at30.end());
    const auto packets = playReceiving (input, receiver, false).packets;

    // The labels the input had, with their Art-Net type (and MTC rate code): 25 fps up to the
    // change, 30 fps after it, and those the freewheel runs on to after its end.
    const auto framesAt25 = (int) std::ceil (slow.renderPositions[changeSample - 1] / 1920.0);
    const auto framesAt30 = 45 + mirelka::FollowSettings {}.freewheelFrames;
    const auto had = [&] (int type, int label)
    { return (type == 1 && label >= firstLabel && label < firstLabel + framesAt25) || (type == 3 && label >= firstAt30 && label < firstAt30 + framesAt30); };

    std::vector<std::string> notHad;
    int at30Sent = 0;

    for (const auto& packet : packets)
    {
        if (const auto sent = readArtTimeCode (packet.bytes))
        {
            if (! had (sent->type, sent->label()))
                notHad.push_back (timecodeText (sent->hours, sent->minutes, sent->seconds, sent->frames) + " type " + std::to_string (sent->type));

            at30Sent += sent->type == 3 ? 1 : 0;
        }
    }

    EXPECT_LE (notHad.size(), 1u) << "Art-Net packets of labels the input never had, of " << packets.size() << ": " << ::testing::PrintToString (notHad);
    EXPECT_GE (at30Sent, 20);

    const auto mtcTimecodes = mtcTimecodesOf (destinations->getSentMessages());
    const auto mtcNotHad = std::count_if (mtcTimecodes.begin(), mtcTimecodes.end(), [&] (const auto& time)
                                          { return ! had (time.rateCode, time.label()); });

    EXPECT_GE (mtcTimecodes.size(), 20u);
    EXPECT_LE (mtcNotHad, 1) << "MTC timecodes of labels the input never had, of " << mtcTimecodes.size();
}
