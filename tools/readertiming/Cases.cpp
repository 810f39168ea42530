// What the reader plug-in sends for inputs that stray from clean LTC at its nominal speed:
// off speed (steady, and a ramp), a change of rate, mains hum and rumble, a jump at several
// block sizes, and LTC played backward. Each input is made here, with the label it carries
// at every sample. Each is played through the plug-in's own processor with the LTC
// regenerated, once offline and once in real time (blocks paced on their deadlines, Art-Net
// received on loopback, MTC to a destination in memory). Per case and way of playing:
// - the regenerated frames, as libltc reads them, whose label is the input's where they
//   begin ("right"), one frame off, or further;
// - the Art-Net packets and MTC timecodes (full frames, and quarter frames assembled as a
//   receiver does) that carry a label, at their rate, that the input never had, and how far
//   from the moment its frame began in the input each Art-Net packet left;
// - the rates the reader read, and how long after the LTC began it first locked;
// - whether the offline render is the real-time one, sample for sample.
// measureNoise plays 25 fps LTC under white noise at several ratios and seeds offline, and
// prints the regenerated frames against the input's, when the reader first locked, and the
// frames libltc reads from the same input.
// measureFailover plays, at each rate, a main LTC cut several times beside a backup from a
// machine of its own, and counts per output the frames a receiver would find lost or
// repeated across the failovers and the returns.
#include "Cases.h"

#include "core/timecode/Timecode.h"
#include "reader/ReaderProcessor.h"
#include "support/ArtTimeCode.h"
#include "support/InMemoryMidiDestinations.h"
#include "support/LibltcReader.h"
#include "support/LoopbackReceiver.h"
#include "support/LtcTransport.h"
#include "support/MtcAssembler.h"
#include "support/MtcStream.h"
#include "support/Varispeed.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr auto artNetAddress = "127.0.0.42";

/** A label as hh:mm:ss:ff counted at its rate's nominal frames a second, with the two-bit
    rate code (MTC's, and Art-Net's type) it went out with.
*/
struct SentLabel
{
    int rateCode = 0;
    int count = 0;

    friend auto operator<=> (const SentLabel&, const SentLabel&) = default;
};

int countOf (int hours, int minutes, int seconds, int frames, int fps) { return ((hours * 60 + minutes) * 60 + seconds) * fps + frames; }

/** An input and the label it carries at each of its samples; with a backup LTC, on the
    second channel, the backup's samples.
*/
struct Input
{
    std::vector<float> samples;
    std::vector<SentLabel> labels; ///< at each sample
    int blockSamples = 480;
    std::vector<float> backup;

    void append (const std::vector<float>& more, const std::function<SentLabel (std::size_t)>& labelAt)
    {
        for (std::size_t i = 0; i < more.size(); ++i)
        {
            samples.push_back (more[i]);
            labels.push_back (labelAt (i));
        }
    }
};

/** The label of a render at one of its samples (a fractional one, played at a speed). */
SentLabel labelOfRender (const mirelka::Transport& render, double sample)
{
    const auto& rate = mirelka::frameRates[(std::size_t) render.fps];
    const auto realFrames = (int) std::floor (render.startFrames + sample / render.samplesPerFrame());
    const auto time = mirelka::labelToTimecode (rate.dropFrame ? mirelka::toDropFrameLabel (realFrames) : realFrames, render.fps);
    return { rate.smpteRateCode, countOf (time.hours, time.minutes, time.seconds, time.frames, rate.nominalFps) };
}

/** 25 fps LTC from 00:59:59:15 played at a speed that may change. */
Input atSpeed (double seconds, const std::function<double (double)>& speedAt)
{
    const mirelka::Transport render { sampleRate, 1, 89990.0 };
    const auto play = mirelka::VarispeedPlay::of (render.render ((std::size_t) (1.5 * seconds * sampleRate)), (std::size_t) (seconds * sampleRate), sampleRate, speedAt);
    Input input;
    input.append (play.samples, [&] (std::size_t i)
                  { return labelOfRender (render, play.renderPositions[i]); });
    return input;
}

/** 25 fps LTC at -10 dBFS, square-edged, under white Gaussian noise at a ratio of the
    LTC's RMS (its level) to the noise's, in dB.
*/
Input underNoise (double snrDb, unsigned seed, double seconds)
{
    mirelka::Transport render { sampleRate, 1, 89990.0 };
    render.signal.levelDbfs = -10.0;
    auto samples = render.render ((std::size_t) (seconds * sampleRate));
    std::mt19937 random (seed);
    std::normal_distribution<double> noise (0.0, std::pow (10.0, (-10.0 - snrDb) / 20.0));

    for (auto& sample : samples)
        sample += (float) noise (random);

    Input input;
    input.append (samples, [&] (std::size_t i)
                  { return labelOfRender (render, (double) i); });
    return input;
}

/** LTC at one rate, then from the end of one of its frames LTC at another (or elsewhere). */
Input changing (mirelka::FrameRateIndex fromRate, double fromFrames, mirelka::FrameRateIndex toRate, double toFrames, double seconds, int blockSamples = 480)
{
    const mirelka::Transport before { sampleRate, fromRate, fromFrames };
    const mirelka::Transport after { sampleRate, toRate, toFrames };
    const auto changeSample = (std::size_t) (std::floor (seconds / 2.0 * sampleRate / before.samplesPerFrame()) * before.samplesPerFrame());
    Input input;
    input.blockSamples = blockSamples;
    input.append (before.render (changeSample), [&] (std::size_t i)
                  { return labelOfRender (before, (double) i); });
    input.append (after.render ((std::size_t) (seconds * sampleRate) - changeSample), [&] (std::size_t i)
                  { return labelOfRender (after, (double) i); });
    return input;
}

/** 25 fps LTC at -10 dBFS with a sine under it, its level relative to the LTC's peak. */
Input withSine (double hz, double dbAboveLtc, double seconds)
{
    mirelka::Transport render { sampleRate, 1, 89990.0 };
    render.signal.levelDbfs = -10.0;
    auto samples = render.render ((std::size_t) (seconds * sampleRate));
    const auto amplitude = std::pow (10.0, (-10.0 + dbAboveLtc) / 20.0);

    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] += (float) (amplitude * std::sin (2.0 * 3.141592653589793 * hz * (double) i / sampleRate + 0.3));

    Input input;
    input.append (samples, [&] (std::size_t i)
                  { return labelOfRender (render, (double) i); });
    return input;
}

/** 25 fps LTC played backward. */
Input backward (double seconds)
{
    const mirelka::Transport render { sampleRate, 1, 89990.0 };
    auto samples = render.render ((std::size_t) (seconds * sampleRate));
    std::reverse (samples.begin(), samples.end());
    Input input;
    input.append (samples, [&] (std::size_t i)
                  { return labelOfRender (render, (double) (samples.size() - 1 - i)); });
    return input;
}

/** LTC at a rate from 15 frames before 01:00:00:00 on the main, cut for a second `cuts`
    times, evenly spread; on the backup, the same timecode from a machine of its own: a
    third of a frame behind, its clock 20 ppm fast. The labels are the main's, as if it had
    run on through its cuts.
*/
Input mainCutWithBackup (mirelka::FrameRateIndex rate, double seconds, int cuts)
{
    const auto& frameRate = mirelka::frameRates[(std::size_t) rate];
    const auto oneHourFrames = frameRate.dropFrame ? 107892.0 : 3600.0 * frameRate.nominalFps;
    const mirelka::Transport main { sampleRate, rate, oneHourFrames - 15.0 };
    auto backup = main;
    backup.startFrames -= 1.0 / 3.0;
    backup.sampleRate = sampleRate * (1.0 - 20e-6);

    const auto length = (std::size_t) (seconds * sampleRate);
    Input input;
    input.append (main.render (length), [&] (std::size_t i)
                  { return labelOfRender (main, (double) i); });
    input.backup = backup.render (length);

    for (int cut = 1; cut <= cuts; ++cut)
    {
        const auto from = (std::size_t) (seconds * cut / (cuts + 1) * sampleRate);
        std::fill_n (input.samples.begin() + (std::ptrdiff_t) from, (std::ptrdiff_t) sampleRate, 0.0f);
    }

    return input;
}

/** What the processor sent for one input played one way. */
struct Played
{
    std::vector<float> regenerated;
    std::vector<LoopbackReceiver::Datagram> artNet;
    std::vector<InMemoryMidiDestinations::SentMessage> midi;
    std::vector<double> blockArrivalMs; ///< when each block was handed to the processor, on the receiver's clock
    std::vector<int> ratesRead; ///< each rate index read, in the order first read
    std::optional<std::size_t> firstLockedSample; ///< the first sample of the first block locked
    int failovers = 0, returns = 0; ///< changes of the source the outputs follow
};

Played play (const Input& input, bool realTime)
{
    auto destinations = std::make_shared<InMemoryMidiDestinations> ([]
                                                                    { return mirelka::TimecodeGeneratorHiRes::readingMs(); });
    destinations->addDestination ("Desk", "desk");
    TimecodeReaderAudioProcessor processor (destinations);
    processor.setNonRealtime (! realTime);
    const auto channels = input.backup.empty() ? 1 : 2;
    processor.setPlayConfigDetails (channels, channels, sampleRate, input.blockSamples);
    processor.change (&ReaderSettings::backupLtc, channels == 2);
    processor.change (&ReaderSettings::midistring, juce::String ("Desk"));
    processor.getOutputs().updateMidiOutput();
    processor.change (&ReaderSettings::midienabled, true);
    processor.change (&ReaderSettings::artnetenabled, true);
    processor.change (&ReaderSettings::ip, juce::String (artNetAddress));
    processor.change (&ReaderSettings::regenerate, true);

    Played played;
    LoopbackReceiver receiver (artNetAddress);
    std::atomic<bool> ended { false };
    // The receiver listens for as long as the input plays, and a little longer.
    const auto listenMs = 1000.0 * (double) input.samples.size() / sampleRate + 10000.0;
    std::thread receiving ([&]
                           { played.artNet = receiver.receiveUntilFinished ([&]
                                                                            { return ended.load(); },
                                                                            listenMs); });

    const auto blockSamples = (std::size_t) input.blockSamples;
    const auto startMs = mirelka::TimecodeGeneratorHiRes::readingMs() + 20.0;
    DeadlineSleeper pacing;

    for (std::size_t done = 0; done + blockSamples <= input.samples.size(); done += blockSamples)
    {
        if (realTime)
            pacing.sleepUntil (DeadlineSleeper::deadlineAtReading (startMs + 1000.0 * (double) done / sampleRate));

        juce::AudioBuffer<float> buffer (channels, input.blockSamples);
        buffer.copyFrom (0, 0, input.samples.data() + done, input.blockSamples);

        if (channels == 2)
            buffer.copyFrom (1, 0, input.backup.data() + done, input.blockSamples);

        juce::MidiBuffer midi;
        played.blockArrivalMs.push_back (juce::Time::getMillisecondCounterHiRes());
        const auto sourceBefore = processor.reading().source;
        processor.processBlock (buffer, midi);
        played.regenerated.insert (played.regenerated.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + input.blockSamples);

        const auto reading = processor.reading();

        if (reading.source != sourceBefore)
            ++(reading.source == mirelka::LtcSource::backup ? played.failovers : played.returns);

        if (reading.state == mirelka::ReadingState::locked)
        {
            if (! played.firstLockedSample.has_value())
                played.firstLockedSample = done;

            if (std::find (played.ratesRead.begin(), played.ratesRead.end(), reading.rate) == played.ratesRead.end())
                played.ratesRead.push_back (reading.rate);
        }
    }

    // What the freewheel sends after the input's end carries labels past its last one:
    // only what left while the input played counts.
    const auto endMs = mirelka::TimecodeGeneratorHiRes::readingMs();
    const auto endOnReceiversClockMs = juce::Time::getMillisecondCounterHiRes();
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    ended = true;
    receiving.join();
    std::erase_if (played.artNet, [endOnReceiversClockMs] (const auto& packet)
                   { return packet.atMs > endOnReceiversClockMs; });
    played.midi = destinations->getSentMessages();
    std::erase_if (played.midi, [endMs] (const auto& message)
                   { return message.timeMs > endMs; });
    return played;
}

/** The labels an input carried, anywhere in it. */
std::set<SentLabel> labelsOf (const Input& input)
{
    return { input.labels.begin(), input.labels.end() };
}

/** Counts what went out that the input never had: Art-Net packets, and MTC timecodes
    (full frames and assembled quarter frames).
*/
std::pair<int, int> neverHad (const Input& input, const Played& played)
{
    const auto had = labelsOf (input);
    int artNet = 0, mtc = 0;

    for (const auto& packet : played.artNet)
        if (const auto sent = readArtTimeCode (packet.bytes))
            artNet += had.contains ({ sent->type, countOf (sent->hours, sent->minutes, sent->seconds, sent->frames, sent->framesPerSecond()) }) ? 0 : 1;

    for (const auto& time : mtcTimecodesOf (played.midi))
        mtc += had.contains ({ time.rateCode, time.label() }) ? 0 : 1;

    return { artNet, mtc };
}

/** How far from the moment its frame began in the input each Art-Net packet that carries
    one of the input's labels left, as the median and the largest, in milliseconds; the
    input's samples are placed on the clock as the block holding them arrived.
*/
std::pair<double, double> artNetLateness (const Input& input, const Played& played)
{
    std::map<SentLabel, std::size_t> firstSampleOf;

    for (std::size_t i = 0; i < input.labels.size(); ++i)
        firstSampleOf.try_emplace (input.labels[i], i);

    std::vector<double> offMs;

    for (const auto& packet : played.artNet)
    {
        const auto sent = readArtTimeCode (packet.bytes);

        if (! sent.has_value())
            continue;

        const auto first = firstSampleOf.find ({ sent->type, countOf (sent->hours, sent->minutes, sent->seconds, sent->frames, sent->framesPerSecond()) });

        if (first == firstSampleOf.end())
            continue;

        const auto block = std::min (first->second / (std::size_t) input.blockSamples, played.blockArrivalMs.size() - 1);
        const auto beganMs = played.blockArrivalMs[block] + 1000.0 * (double) (first->second - block * (std::size_t) input.blockSamples) / sampleRate;
        offMs.push_back (std::abs (packet.atMs - beganMs));
    }

    if (offMs.empty())
        return { 0.0, 0.0 };

    std::sort (offMs.begin(), offMs.end());
    return { offMs[offMs.size() / 2], offMs.back() };
}

/** The regenerated frames, as libltc reads them, against the input's label where each
    begins: right, one frame off, further off.
*/
std::array<int, 3> regeneratedAgainstInput (const Input& input, const Played& played)
{
    std::array<int, 3> counts {};

    for (const auto& frame : readWithLibltc (played.regenerated, 1920))
    {
        // In its middle, where neither libltc's placing of its ends nor a tenth of a frame
        // between the two streams matters.
        const auto middle = (std::size_t) std::max<ltc_off_t> (0, (frame.frame.off_start + frame.frame.off_end) / 2);

        if (middle >= input.labels.size())
            continue;

        const auto& expected = input.labels[middle];
        const auto fps = std::array { 24, 25, 30, 30 }[(std::size_t) expected.rateCode];
        const auto sent = countOf (frame.time.hours, frame.time.mins, frame.time.secs, frame.time.frame, fps);
        const auto off = std::abs (sent - expected.count);
        ++counts[(std::size_t) std::min (off, 2)];
    }

    return counts;
}

/** A label counted at its rate code's nominal frames a second as real frames: drop-frame
    numbering (code 2) skips two labels a minute but every tenth.
*/
int realFramesOf (SentLabel label)
{
    if (label.rateCode != 2)
        return label.count;

    const auto minutes = label.count / 1800;
    return label.count - 2 * (minutes - minutes / 10);
}

/** Frames lost and labels repeated (or gone back) between consecutive labels sent, each
    expected `step` real frames on from the one before.
*/
struct Steps
{
    int sent = 0, lost = 0, repeated = 0;
};

Steps stepsOf (const std::vector<SentLabel>& sent, int step)
{
    Steps steps { (int) sent.size() };

    for (std::size_t i = 1; i < sent.size(); ++i)
    {
        const auto moved = realFramesOf (sent[i]) - realFramesOf (sent[i - 1]);

        if (moved > step)
            steps.lost += moved - step;
        else if (moved < step)
            ++steps.repeated;
    }

    return steps;
}

/** What a receiver reads of each output, in the order it went out: the Art-Net packets,
    MTC's assembled quarter-frame sequences (with its full frames and the pieces out of
    order counted apart), and the regenerated frames as libltc reads them.
*/
struct Received
{
    std::vector<SentLabel> artNet, mtcSequences, regenerated;
    int mtcFullFrames = 0, piecesOutOfOrder = 0;
};

Received receivedOf (const Played& played, mirelka::FrameRateIndex rate)
{
    Received received;

    for (const auto& packet : played.artNet)
        if (const auto sent = readArtTimeCode (packet.bytes))
            received.artNet.push_back ({ sent->type, countOf (sent->hours, sent->minutes, sent->seconds, sent->frames, sent->framesPerSecond()) });

    MtcAssembler assembler;
    auto expectedPiece = 0;

    for (const auto& message : played.midi)
    {
        const auto& b = message.bytes;

        if (b.size() == 10 && b[0] == 0xf0 && b[4] == 0x01)
        {
            ++received.mtcFullFrames;
            expectedPiece = 0;
        }
        else if (b.size() == 2 && b[0] == 0xf1)
        {
            const auto piece = b[1] >> 4;
            received.piecesOutOfOrder += piece == expectedPiece ? 0 : 1;
            expectedPiece = (piece + 1) % 8;

            if (const auto time = assembler.add (piece, b[1] & 0xf))
                received.mtcSequences.push_back ({ time->rateCode, time->label() });
        }
    }

    // LTC carries no rate: its frames count at the rate the input runs at.
    const auto& frameRate = mirelka::frameRates[(std::size_t) rate];

    for (const auto& frame : readWithLibltc (played.regenerated, (int) (sampleRate / frameRate.exactFps)))
        received.regenerated.push_back ({ frameRate.smpteRateCode, countOf (frame.time.hours, frame.time.mins, frame.time.secs, frame.time.frame, frameRate.nominalFps) });

    return received;
}

std::string ratesText (const std::vector<int>& rates)
{
    std::string text;

    for (const auto rate : rates)
    {
        if (! text.empty())
            text += ">";

        text += std::array { "24", "25", "29.97df", "30", "23.976", "29.97" }[(std::size_t) rate];
    }

    return text.empty() ? "none" : text;
}

void report (const char* name, const Input& input)
{
    const auto offline = play (input, false);
    const auto realTime = play (input, true);

    for (const auto& [way, played] : { std::pair { "offline", &offline }, std::pair { "real time", &realTime } })
    {
        const auto regenerated = regeneratedAgainstInput (input, *played);
        const auto [artNet, mtc] = neverHad (input, *played);
        const auto lockMs = played->firstLockedSample.has_value() ? 1000.0 * (double) *played->firstLockedSample / sampleRate : -1.0;
        const auto [medianMs, largestMs] = artNetLateness (input, *played);
        std::printf ("| %s | %s | %d / %d / %d | %d of %zu | %.1f / %.1f ms | %d | %s | %.0f ms |\n",
                     name,
                     way,
                     regenerated[0],
                     regenerated[1],
                     regenerated[2],
                     artNet,
                     played->artNet.size(),
                     medianMs,
                     largestMs,
                     mtc,
                     ratesText (played->ratesRead).c_str(),
                     lockMs);
    }

    std::printf ("| %s | offline = real time | %s | | | | | |\n", name, offline.regenerated == realTime.regenerated ? "same samples" : "differ");
}
} // namespace

void measureFailover (double seconds, int cuts)
{
    std::printf ("| rate | played | failovers / returns | Art-Net packets: frames lost / repeated | the input never had | MTC full frames | MTC sequences: frames lost / repeated | pieces out of order | regenerated frames (libltc): frames lost / repeated | right / one off / further |\n");
    std::printf ("|---|---|---|---|---|---|---|---|---|---|\n");

    for (mirelka::FrameRateIndex rate = 0; rate < mirelka::numFrameRates; ++rate)
    {
        const auto input = mainCutWithBackup (rate, seconds, cuts);
        const auto offline = play (input, false);
        const auto realTime = play (input, true);

        for (const auto& [way, played] : { std::pair { "offline", &offline }, std::pair { "real time", &realTime } })
        {
            const auto received = receivedOf (*played, rate);
            const auto artNet = stepsOf (received.artNet, 1);
            const auto mtc = stepsOf (received.mtcSequences, 2);
            const auto regenerated = stepsOf (received.regenerated, 1);
            const auto against = regeneratedAgainstInput (input, *played);
            std::printf ("| %s | %s | %d / %d | %d: %d / %d | %d | %d | %d: %d / %d | %d | %d: %d / %d | %d / %d / %d |\n",
                         ratesText ({ rate }).c_str(),
                         way,
                         played->failovers,
                         played->returns,
                         artNet.sent,
                         artNet.lost,
                         artNet.repeated,
                         neverHad (input, *played).first,
                         received.mtcFullFrames,
                         mtc.sent,
                         mtc.lost,
                         mtc.repeated,
                         received.piecesOutOfOrder,
                         regenerated.sent,
                         regenerated.lost,
                         regenerated.repeated,
                         against[0],
                         against[1],
                         against[2]);
        }

        std::printf ("| %s | offline = real time | %s | | | | | | | |\n", ratesText ({ rate }).c_str(), offline.regenerated == realTime.regenerated ? "same samples" : "differ");
    }
}

void measureCases (double seconds)
{
    std::printf ("| input | played | regenerated frames right / one off / further (libltc) | Art-Net packets the input never had | Art-Net from its frame's start, median / largest | MTC timecodes the input never had | rates read | locked after |\n");
    std::printf ("|---|---|---|---|---|---|---|---|\n");

    for (const auto speed : { 0.8, 0.9, 0.97, 0.999, 1.001, 1.03, 1.1, 1.2 })
    {
        const auto name = "25 fps at " + std::to_string (speed).substr (0, 5);
        report (name.c_str(), atSpeed (seconds, [speed] (double)
                                       { return speed; }));
    }

    report ("25 fps ramp 1.0 > 0.9 > 1.0", atSpeed (seconds, [seconds] (double t)
                                                    {
                                                         const auto third = seconds / 3.0;
                                                         return t < third ? 1.0 - 0.1 * t / third : (t < 2.0 * third ? 0.9 : 0.9 + 0.1 * (t - 2.0 * third) / third); }));
    report ("24 > 25 fps", changing (0, 86397.0, 1, 90125.0, seconds));
    report ("25 > 30 fps", changing (1, 89997.0, 3, 108300.0, seconds));
    report ("30 > 29.97 df", changing (3, 107997.0, 2, 107892.0, seconds));

    for (const auto hz : { 50.0, 60.0 })
        for (const auto db : { 0.0, 6.0 })
            report ((std::to_string ((int) hz) + " Hz hum at " + (db > 0.0 ? "+6" : "0") + " dB").c_str(), withSine (hz, db, seconds));

    report ("8 Hz rumble at +12 dB", withSine (8.0, 12.0, seconds));

    for (const auto blockSamples : { 64, 512, 4096 })
        report (("jump, " + std::to_string (blockSamples) + "-sample blocks").c_str(), changing (1, 89997.0, 1, 180000.0, seconds, blockSamples));

    report ("backward", backward (seconds));
}

void measureNoise (double seconds)
{
    std::printf ("| LTC to noise | seed | regenerated frames right / one off / further (libltc) | of the input's | locked after | frames libltc reads from the input |\n");
    std::printf ("|---|---|---|---|---|---|\n");

    for (const auto snrDb : { 5.0, 6.0, 7.0, 10.0 })
    {
        for (unsigned seed = 1; seed <= 4; ++seed)
        {
            const auto input = underNoise (snrDb, seed, seconds);
            const auto played = play (input, false);
            const auto regenerated = regeneratedAgainstInput (input, played);
            const auto lockMs = played.firstLockedSample.has_value() ? 1000.0 * (double) *played.firstLockedSample / sampleRate : -1.0;
            std::printf ("| %.0f dB | %u | %d / %d / %d | %.0f | %.0f ms | %zu |\n",
                         snrDb,
                         seed,
                         regenerated[0],
                         regenerated[1],
                         regenerated[2],
                         seconds * 25.0,
                         lockMs,
                         readWithLibltc (input.samples, 1920).size());
        }
    }
}
