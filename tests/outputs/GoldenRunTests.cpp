// MTC, MMC and Art-Net of a scripted run through a processor whose clock runs at real
// speed, compared by content with the run kept in tests/data/golden-clock-run.txt. How many
// frames pass depends on the machine, what they carry does not: each message is written as
// a line, and the frames of one running or held stream become one line naming its first
// label (and "held" for a repeated one). A failure prints the lines the file would hold now.
#include "processor/PluginProcessor.h"
#include "support/InMemoryMidiDestinations.h"
#include "support/LoopbackReceiver.h"
#include "support/MtcAssembler.h"
#include "support/TestPlayHead.h"
#include "support/TimecodeText.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

namespace
{
int nominalOfRateCode (int rateCode) { return rateCode == 0 ? 24 : rateCode == 1 ? 25
                                                                                 : 30; }

/** The frames of a timecode at a nominal rate: labels that follow on differ by one. */
int labelOf (int h, int m, int s, int f, int rateCode)
{
    return ((h * 60 + m) * 60 + s) * nominalOfRateCode (rateCode) + f;
}

/** Writes the streams of one run as lines, a stream of frames that follow each other (or
    repeat one frame) as one line.
*/
class RunTranscript final
{
public:
    void addMidi (const std::vector<juce::uint8>& bytes)
    {
        if (bytes.size() == 2 && bytes[0] == 0xf1)
        {
            if (const auto time = assembler.add (bytes[1] >> 4, bytes[1] & 0x0f))
                addFrame (midiRun, "mtc quarter frames", timecodeText (*time) + " rate " + std::to_string (time->rateCode), labelOf (time->hours, time->minutes, time->seconds, time->frames, time->rateCode), 2);

            return;
        }

        midiRun = {};
        const auto isSysEx = [&bytes] (std::initializer_list<int> head)
        { return bytes.size() > head.size() && std::equal (head.begin(), head.end(), bytes.begin()); };

        if (isSysEx ({ 0xf0, 0x7f, 0x7f, 0x01, 0x01 }) && bytes.size() == 10)
            lines.push_back ("mtc full frame " + timeOfSysEx (bytes, 5));
        else if (isSysEx ({ 0xf0, 0x7f, 0x7f, 0x06, 0x44, 0x06, 0x01 }) && bytes.size() == 13)
            lines.push_back ("mmc locate " + timeOfSysEx (bytes, 7));
        else
            lines.push_back ("midi " + hex (bytes));
    }

    void addArtNet (const std::vector<juce::uint8>& bytes)
    {
        if (bytes.size() != 19)
        {
            lines.push_back ("artnet " + hex (bytes));
            return;
        }

        const auto rateCode = (int) bytes[18];
        const auto fields = timecodeText (bytes[17], bytes[16], bytes[15], bytes[14]) + " type " + std::to_string (rateCode) + " stream " + std::to_string (bytes[13]);
        addFrame (artNetRun, "artnet", fields, labelOf (bytes[17], bytes[16], bytes[15], bytes[14], rateCode == 3 || rateCode == 2 ? 2 : rateCode), 1);
    }

    /** Starts the lines of the next stream apart from those before. */
    void endStreams()
    {
        midiRun = artNetRun = {};
        assembler = {};
    }

    std::string text() const
    {
        std::string all;

        for (const auto& line : lines)
            all += line + "\n";

        return all;
    }

private:
    struct Run
    {
        std::size_t line = SIZE_MAX;
        std::string first;
        int label = 0;
        int frames = 0;
        bool held = false;
    };

    /** A frame that follows the run's last by `step`, or repeats it, extends its line. */
    void addFrame (Run& run, const std::string& kind, const std::string& fields, int label, int step)
    {
        const auto follows = run.line != SIZE_MAX && ! run.held && label == run.label + step;
        const auto repeats = run.line != SIZE_MAX && (run.frames == 1 || run.held) && label == run.label;

        if (follows || repeats)
        {
            run.held = repeats;
            run.label = label;
            ++run.frames;
            lines[run.line] = kind + " " + run.first + (run.held ? " held" : "");
            return;
        }

        run = { lines.size(), fields, label, 1, false };
        lines.push_back (kind + " " + fields);
    }

    static std::string timeOfSysEx (const std::vector<juce::uint8>& bytes, std::size_t at)
    {
        return timecodeText (bytes[at] & 0x1f, bytes[at + 1], bytes[at + 2], bytes[at + 3]) + " rate " + std::to_string (bytes[at] >> 5);
    }

    static std::string hex (const std::vector<juce::uint8>& bytes)
    {
        std::ostringstream text;

        for (const auto byte : bytes)
            text << std::hex << std::setw (2) << std::setfill ('0') << (int) byte;

        return text.str();
    }

    std::vector<std::string> lines;
    MtcAssembler assembler;
    Run midiRun, artNetRun;
};

/** The kept run, without its comment lines. */
std::string goldenRun()
{
    juce::StringArray lines;
    juce::File (MIRELKA_TEST_DATA_DIR "/golden-clock-run.txt").readLines (lines);
    std::string run;

    for (const auto& line : lines)
        if (line.isNotEmpty() && ! line.startsWith ("#"))
            run += line.toStdString() + "\n";

    return run;
}
} // namespace

TEST (OutputsGolden, AScriptedRunSendsWhatItSentBefore)
{
    constexpr double sampleRate = 48000.0;
    auto destinations = std::make_shared<InMemoryMidiDestinations>();
    TimeCodeGeneratorAudioProcessor processor (destinations);
    TestPlayHead playHead;
    LoopbackReceiver receiver ("127.0.0.9");
    ASSERT_TRUE (receiver.isBound());

    processor.setPlayConfigDetails (0, 2, sampleRate, 480);
    processor.setPlayHead (&playHead);
    destinations->addDestination ("Desk", "desk");
    processor.change (&Settings::midistring, "Desk");
    processor.getOutputs().updateMidiOutput();
    processor.chooseFrameRate (1);
    processor.change (&Settings::midienabled, true);
    processor.change (&Settings::mmcenabled, true);
    processor.change (&Settings::artnetenabled, true);
    processor.change (&Settings::streamId, 9);
    processor.change (&Settings::ip, "127.0.0.9");
    processor.change (&Settings::userBits, "0A1B2C3D");

    RunTranscript transcript;
    std::size_t midiTaken = 0;
    std::vector<LoopbackReceiver::Datagram> packets;

    const auto block = [&] (bool playing, double seconds)
    {
        playHead.playing = playing;
        playHead.timeInSamples = (juce::int64) std::llround (seconds * sampleRate) - 1;
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    };

    // Waits for `fullAndLocates` System Exclusive messages and `pieces` quarter frames sent
    // since the step began, and takes `more` packets in.
    const auto expect = [&] (std::size_t fullAndLocates, std::size_t pieces, std::size_t more)
    {
        const auto sentSinceStep = [&] (juce::uint8 status)
        {
            const auto messages = destinations->getSentMessages();
            return (std::size_t) std::count_if (messages.begin() + (std::ptrdiff_t) std::min (midiTaken, messages.size()), messages.end(), [status] (const auto& message)
                                                { return message.bytes.front() == status; });
        };

        EXPECT_TRUE (waitUntil ([&]
                                { return sentSinceStep (0xf0) >= fullAndLocates && sentSinceStep (0xf1) >= pieces; }));
        auto arrived = receiver.receiveAtLeast (more);
        EXPECT_GE (arrived.size(), more);
        packets.insert (packets.end(), arrived.begin(), arrived.end());
    };

    // Once the clock stands: takes in what was still on its way and writes the step down.
    const auto endStep = [&]
    {
        auto late = receiver.receiveUntilQuiet();
        packets.insert (packets.end(), late.begin(), late.end());
        const auto messages = destinations->getSentMessages();

        for (auto i = midiTaken; i < messages.size(); ++i)
            transcript.addMidi (messages[i].bytes);

        for (const auto& packet : packets)
            transcript.addArtNet (packet.bytes);

        midiTaken = messages.size();
        packets.clear();
        transcript.endStreams();
    };

    // Standing at first: a Locate, nothing else.
    block (false, 3723.16); // 01:02:03:04
    expect (1, 0, 0);
    endStep();

    // Play: a full frame with the user bits, quarter frames and packets from the position;
    // a block that follows on changes nothing; the stop sends a Locate.
    block (true, 3723.16);
    expect (2, 32, 12);
    block (true, 3723.17);
    block (false, 3723.18);
    expect (3, 32, 0);
    endStep();

    // Still: the standing frame held, a Locate and a full frame for each new position.
    processor.change (&Settings::still, true);
    block (false, 100.0);
    expect (3, 0, 4);
    block (false, 200.0);
    expect (6, 0, 8);
    processor.change (&Settings::still, false);
    block (false, 200.0);
    endStep();

    // Play at 30 fps, then a delay that relocks the clock 40 ms behind the host.
    processor.chooseFrameRate (3);
    block (true, 10.0);
    expect (2, 16, 6);
    processor.change (&Settings::mtcArtnetDelayMs, 40);
    block (true, 10.01);
    expect (4, 32, 6);
    block (false, 10.02);
    expect (5, 32, 0);
    endStep();

    // The project's 29.97 drop-frame rate, followed from its start time.
    processor.change (&Settings::mtcArtnetDelayMs, 0);
    playHead.frameRateBase = 30;
    playHead.frameRateDrop = true;
    playHead.frameRatePullDown = true;
    playHead.projectStartSeconds = 3540.0;
    processor.change (&Settings::followProject, true);
    block (true, 30.0);
    expect (2, 16, 6);
    block (false, 30.01);
    expect (3, 16, 0);
    endStep();

    processor.setPlayHead (nullptr);
    EXPECT_EQ (transcript.text(), goldenRun()) << "The run now:\n"
                                               << transcript.text();
}
