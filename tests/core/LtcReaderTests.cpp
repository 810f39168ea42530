// The LTC reader on the project's own LTC, played at every rate, level, speed, direction
// and polarity, and on input that is no LTC: it reads every frame where there is one and
// never reads one where there is none.
#include "core/ltc/LtcFrameBits.h"
#include "core/ltc/LtcReader.h"
#include "support/AllocationCounter.h"
#include "support/LtcReading.h"
#include "support/LtcTransport.h"
#include "support/TimecodeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace mirelka;

namespace
{
constexpr double readRate = 48000.0;

/** The labels of the frames a render holds, as text, in the order rendered. */
std::vector<std::string> renderedLabels (const Transport& transport, std::size_t count)
{
    const auto first = (int) std::ceil (transport.startFrames);
    auto label = transport.fps == 2 ? toDropFrameLabel (first) : first;
    std::vector<std::string> labels;

    for (std::size_t i = 0; i < count; ++i, label = advanceLabel (label, transport.fps == 2))
        labels.push_back (timecodeText (labelToTimecode (label, transport.fps)));

    return labels;
}

/** Checks that the frames read are consecutive frames of the render, in the order played:
    the order rendered forward, the reverse backward.
*/
void expectFramesOfTheRender (const std::vector<LtcFrameRead>& frames, std::vector<std::string> labels, bool backward, bool dropFrame)
{
    ASSERT_FALSE (frames.empty());

    if (backward)
        std::reverse (labels.begin(), labels.end());

    const auto first = std::find (labels.begin(), labels.end(), timecodeText (frames.front().time));
    ASSERT_NE (first, labels.end()) << timecodeText (frames.front().time);

    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        ASSERT_LT ((std::size_t) (first - labels.begin()) + i, labels.size());
        ASSERT_EQ (timecodeText (frames[i].time), *(first + (std::ptrdiff_t) i)) << "frame " << i;
        EXPECT_EQ (frames[i].backward, backward);
        EXPECT_EQ (frames[i].dropFrame, dropFrame);
    }
}

std::vector<float> scaled (std::vector<float> samples, double gain, bool backward)
{
    for (auto& sample : samples)
        sample = (float) (sample * gain);

    if (backward)
        std::reverse (samples.begin(), samples.end());

    return samples;
}
} // namespace

// Every rate at 90, 100 and 110 % speed, at -40, -20 and 0 dBFS, forward and backward,
// either polarity, with square edges and with SMPTE's: every whole frame is read, each where
// the encoder put it.
TEST (CoreLtcReader, ReadsEveryFrameAtEveryRateLevelSpeedAndDirection)
{
    for (FrameRateIndex fps = 0; fps < numFrameRates; ++fps)
    {
        for (const auto speed : { 0.9, 1.0, 1.1 })
        {
            for (const auto smpteEdges : { false, true })
            {
                // Rendered at a sample rate that plays at this speed when read at readRate.
                Transport transport { readRate / speed, fps, 3600.0 * frameRates[(std::size_t) fps].nominalFps };
                transport.signal.smpteRiseTime = smpteEdges;
                transport.signal.levelDbfs = 0.0;
                const auto seconds = 2.0;
                const auto rendered = transport.render ((std::size_t) (seconds * transport.sampleRate));
                const auto framesRendered = (std::size_t) std::floor (seconds * frameRates[(std::size_t) fps].exactFps);
                const auto labels = renderedLabels (transport, framesRendered);

                for (const auto dbfs : { -40.0, -20.0, 0.0 })
                {
                    for (const auto backward : { false, true })
                    {
                        for (const auto polarity : { 1.0, -1.0 })
                        {
                            SCOPED_TRACE (::testing::Message() << "rate " << fps << ", speed " << speed << ", SMPTE edges " << smpteEdges << ", " << dbfs << " dBFS, backward " << backward << ", polarity " << polarity);
                            const auto input = scaled (rendered, polarity * std::pow (10.0, dbfs / 20.0), backward);
                            const auto frames = readLtcFrames (input, readRate);

                            EXPECT_GE (frames.size() + 1, framesRendered);
                            expectFramesOfTheRender (frames, labels, backward, frameRates[(std::size_t) fps].dropFrame);

                            const auto samplesPerFrame = readRate / (frameRates[(std::size_t) fps].exactFps * speed);

                            for (const auto& frame : frames)
                                EXPECT_NEAR (frame.lengthSamples, samplesPerFrame, 2.0);

                            // Forward at full speed, each frame starts where the encoder began it:
                            // half a sample before its first sample, where the level crosses zero.
                            if (! backward && speed == 1.0)
                            {
                                // 48000 / (24 / 1.001) is 2002 exactly, as the encoder takes it.
                                const auto wholeSamples = std::round (samplesPerFrame);
                                const auto encoderSpf = std::abs (samplesPerFrame - wholeSamples) < 1.0e-9 ? wholeSamples : samplesPerFrame;
                                auto start = 0.0;

                                for (std::size_t i = 0; i < frames.size(); ++i)
                                {
                                    EXPECT_NEAR (frames[i].startSample, start - 0.5, 0.55) << "frame " << i;
                                    start += LtcEncoder::samplesForFrame ((std::int64_t) i, encoderSpf);
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

// The slowest and the fastest input read, 23.976 fps at 0.8 times and 30 fps at 1.2 times
// nominal, outside the bit periods tried first: found within two seconds, then every frame
// is read, each where the encoder put it.
TEST (CoreLtcReader, FindsTheSlowestAndTheFastestInput)
{
    for (const auto& [fps, speed] : { std::pair { 4, 0.8 }, std::pair { 3, 1.2 } })
    {
        SCOPED_TRACE (::testing::Message() << "rate " << fps << ", speed " << speed);
        const Transport transport { readRate / speed, fps, 3600.0 * frameRates[(std::size_t) fps].nominalFps };
        const auto exactFps = frameRates[(std::size_t) fps].exactFps;
        const auto framesRendered = (std::size_t) std::floor (5.0 * exactFps);
        const auto frames = readLtcFrames (transport.render ((std::size_t) (5.0 * transport.sampleRate)), readRate);

        ASSERT_FALSE (frames.empty());
        EXPECT_LT (frames.front().startSample, 2.0 * readRate);
        EXPECT_GE ((double) frames.size() + 1.0, (double) framesRendered - 2.0 * exactFps * speed);
        expectFramesOfTheRender (frames, renderedLabels (transport, framesRendered), false, false);
    }
}

// The user bits come with the frame, the date flag where the rate puts it.
TEST (CoreLtcReader, ReadsTheUserBits)
{
    for (const FrameRateIndex fps : { 1, 3 })
    {
        Transport transport { readRate, fps, 1000.0 };
        transport.userBits = *readUserBits ("2026-12-13 +01:00").bits;
        const auto frames = readLtcFrames (transport.render (48000), readRate);
        ASSERT_GE (frames.size(), 20u);

        for (const auto& frame : frames)
            EXPECT_EQ (frame.userBits (fps), transport.userBits);
    }
}

// Input that is no LTC gives no frame: silence, noise, a tone, music-like sound, and LTC
// quieter than the range.
TEST (CoreLtcReader, NothingButLtcGivesAFrame)
{
    std::mt19937 random (12345);
    std::uniform_real_distribution<float> noise (-0.1f, 0.1f);
    const auto seconds = 5;
    const auto length = (std::size_t) (seconds * readRate);
    const auto twoPi = 2.0 * 3.141592653589793;

    std::vector<float> whiteNoise (length), tone (length), music (length);

    for (std::size_t i = 0; i < length; ++i)
    {
        const auto t = (double) i / readRate;
        whiteNoise[i] = noise (random);
        tone[i] = (float) (0.5 * std::sin (twoPi * 1000.0 * t));

        // A chord whose notes change four times a second, with a beat and some noise.
        const auto note = 220.0 * std::pow (2.0, (double) ((i / 12000) % 12) / 12.0);
        music[i] = (float) (0.3 * std::sin (twoPi * note * t) + 0.2 * std::sin (twoPi * 1.5 * note * t) * (0.5 + 0.5 * std::sin (twoPi * 2.0 * t)) + 0.1 * std::sin (twoPi * 2.0 * note * t)) + 0.5f * noise (random);
    }

    Transport transport { readRate, 3, 1000.0 };
    const auto ltc = transport.render (length);
    const auto tooQuiet = scaled (ltc, std::pow (10.0, -45.0 / 20.0) / 0.7, false);

    const std::pair<const char*, std::vector<float>> inputs[] = {
        { "silence", std::vector<float> (length, 0.0f) },
        { "white noise", whiteNoise },
        { "a 1 kHz tone", tone },
        { "music", music },
        { "LTC at -45 dBFS", tooQuiet },
    };

    for (const auto& [name, samples] : inputs)
        EXPECT_TRUE (readLtcFrames (samples, readRate).empty()) << name;
}

// LTC as a line may bring it: with SMPTE's edges driven 18 dB into clipping (the ramps cut
// to steep flanks at full scale), and through a band limit of 100 Hz to 4 kHz (each edge
// rounded and ringing, the levels sagging): every frame is read.
TEST (CoreLtcReader, ReadsLtcClippedOrBandLimited)
{
    /** A second-order Butterworth section, low- or high-pass. */
    struct Section
    {
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;

        Section (double hz, bool highPass)
        {
            const auto w = 2.0 * 3.141592653589793 * hz / readRate;
            const auto alpha = std::sin (w) / std::sqrt (2.0);
            const auto a0 = 1.0 + alpha;
            const auto c = std::cos (w);
            b0 = (highPass ? (1.0 + c) : (1.0 - c)) / 2.0 / a0;
            b1 = (highPass ? -(1.0 + c) : (1.0 - c)) / a0;
            b2 = b0;
            a1 = -2.0 * c / a0;
            a2 = (1.0 - alpha) / a0;
        }

        float operator() (float x)
        {
            const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return (float) y;
        }
    };

    for (const FrameRateIndex fps : { 1, 3 })
    {
        SCOPED_TRACE (::testing::Message() << "rate " << fps);
        Transport transport { readRate, fps, 1000.0 };
        const auto frames = (std::size_t) (3 * frameRates[(std::size_t) fps].nominalFps);
        const auto labels = renderedLabels (transport, frames);

        transport.signal = { 0.0, true };
        auto clipped = scaled (transport.render ((std::size_t) (3 * readRate)), 8.0, false);

        for (auto& sample : clipped)
            sample = std::clamp (sample, -1.0f, 1.0f);

        const auto readClipped = readLtcFrames (clipped, readRate);
        EXPECT_GE (readClipped.size(), frames - 1) << "clipped";
        expectFramesOfTheRender (readClipped, labels, false, false);

        transport.signal = { -10.0, false };
        auto limited = transport.render ((std::size_t) (3 * readRate));
        Section highPass (100.0, true), lowPass (4000.0, false);

        for (auto& sample : limited)
            sample = lowPass (highPass (sample));

        const auto readLimited = readLtcFrames (limited, readRate);
        EXPECT_GE (readLimited.size(), frames - 1) << "band-limited";
        expectFramesOfTheRender (readLimited, labels, false, false);
    }
}

// Mains hum at 50 and 60 Hz, at the LTC's own peak and 6 dB above it, and rumble far above
// it: every frame is read, at every rate's family (but the first, while the hum filter
// takes over).
TEST (CoreLtcReader, ReadsThroughHumAndRumble)
{
    const auto twoPi = 2.0 * 3.141592653589793;
    const auto ltcPeak = std::pow (10.0, -10.0 / 20.0);

    struct Interference
    {
        const char* name;
        double hz;
        double dbAboveLtc;
    };

    const Interference interferences[] = {
        { "50 Hz hum at the LTC's level", 50.0, 0.0 },
        { "50 Hz hum 6 dB above it", 50.0, 6.0 },
        { "60 Hz hum at the LTC's level", 60.0, 0.0 },
        { "60 Hz hum 6 dB above it", 60.0, 6.0 },
        { "8 Hz rumble 12 dB above it", 8.0, 12.0 },
    };

    for (const FrameRateIndex fps : { 4, 1, 2 })
    {
        Transport transport { readRate, fps, 3600.0 * frameRates[(std::size_t) fps].nominalFps };
        transport.signal.levelDbfs = -10.0;
        const auto ltc = transport.render ((std::size_t) (4 * readRate));
        const auto framesRendered = (std::size_t) std::floor (4.0 * frameRates[(std::size_t) fps].exactFps);

        for (const auto& interference : interferences)
        {
            SCOPED_TRACE (::testing::Message() << "rate " << fps << ", " << interference.name);
            auto input = ltc;
            const auto amplitude = ltcPeak * std::pow (10.0, interference.dbAboveLtc / 20.0);

            for (std::size_t i = 0; i < input.size(); ++i)
                input[i] += (float) (amplitude * std::sin (twoPi * interference.hz * (double) i / readRate + 0.3));

            const auto frames = readLtcFrames (input, readRate);
            EXPECT_GE (frames.size() + 2, framesRendered);
            expectFramesOfTheRender (frames, renderedLabels (transport, framesRendered), false, frameRates[(std::size_t) fps].dropFrame);
        }
    }
}

// A frame whose cells break (a dropout or a click inside it) is not read; every other frame
// is.
TEST (CoreLtcReader, AFrameWithBrokenCellsIsNotRead)
{
    Transport transport { readRate, 1, 1000.0 };
    auto ltc = transport.render (48000);
    const auto spf = 1920;

    // Frame 10 loses a millisecond; frame 20 gets a click of a few samples.
    std::fill_n (ltc.begin() + 10 * spf + 600, 48, 0.0f);
    std::fill_n (ltc.begin() + 20 * spf + 1000, 3, 1.0f);

    const auto frames = readLtcFrames (ltc, readRate);
    std::vector<std::string> read;

    for (const auto& frame : frames)
        read.push_back (timecodeText (frame.time));

    // Every frame of the second but the two broken ones, and the last, whose end the reader
    // knows only from the edge that begins the next.
    auto expected = renderedLabels (transport, 24);
    std::erase (expected, "00:00:40:10");
    std::erase (expected, "00:00:40:20");
    EXPECT_EQ (read, expected);
}

// A frame whose fields hold what no timecode holds (a BCD digit above 9, hours past 23,
// minutes or seconds past 59, frames past 29) is no frame, however well its cells read;
// the frames around it are read.
TEST (CoreLtcReader, AFrameWhoseFieldsNoTimecodeHoldsIsNotRead)
{
    struct Corruption
    {
        int frame; ///< of those rendered
        int firstBit, count, value; ///< the field written over
    };

    const Corruption corruptions[] = {
        { 3, 0, 4, 0xa }, // frame units 10
        { 5, 16, 4, 0xc }, // seconds units 12
        { 7, 48, 4, 4 }, // hours 24 (tens 2 kept below)
        { 9, 40, 3, 6 }, // minutes 60
        { 11, 24, 3, 6 }, // seconds 60
        { 13, 8, 2, 3 }, // frames 30 and more
    };

    constexpr int count = 16;
    constexpr int halfBitSamples = 12; // 25 fps at 48 kHz
    std::vector<float> ltc;
    std::vector<std::string> expected;
    auto level = -1.0f;

    for (int i = 0; i < count; ++i)
    {
        std::array<int, 80> bits {};
        writeLtcSyncWord (bits);
        auto time = labelToTimecode (90000 + i, 1);
        time.hours = 23; // 23:00:00:i, so that hours 24 is a tens digit of 2 and units of 4
        writeLtcFrameBits (bits, time, { 1, false, {} });
        auto corrupted = false;

        for (const auto& c : corruptions)
        {
            if (c.frame != i)
                continue;

            for (int b = 0; b < c.count; ++b)
                bits[(std::size_t) (c.firstBit + b)] = (c.value >> b) & 1;

            // The zeros made even again, so that only the fields tell the frame apart.
            const auto polarity = (std::size_t) LtcFlagBits::of (1).polarityCorrection;
            bits[polarity] = 0;
            bits[polarity] = std::count (bits.begin(), bits.end(), 0) % 2 != 0 ? 1 : 0;
            corrupted = true;
        }

        if (! corrupted && i < count - 1)
            expected.push_back (timecodeText (time));

        for (const auto bit : bits)
        {
            level = -level;
            ltc.insert (ltc.end(), halfBitSamples, 0.5f * level);
            level = bit != 0 ? -level : level;
            ltc.insert (ltc.end(), halfBitSamples, 0.5f * level);
        }
    }

    std::vector<std::string> read;

    for (const auto& frame : readLtcFrames (ltc, readRate))
        read.push_back (timecodeText (frame.time));

    EXPECT_EQ (read, expected);
}

// Reading never allocates, frames or not, at any block size.
TEST (CoreLtcReader, ReadingNeverAllocates)
{
    Transport transport { readRate, 2, 1790.0 };
    const auto ltc = transport.render (96000);
    LtcReader reader (readRate);
    int frames = 0;

    const AllocationCounter counter;

    for (std::size_t done = 0; done < ltc.size(); done += 7)
    {
        const auto count = (int) std::min<std::size_t> (7, ltc.size() - done);

        for (int read = 0; read < count;)
        {
            read += reader.read (ltc.data() + done + (std::size_t) read, count - read);
            frames += reader.frame().has_value() ? 1 : 0;
        }
    }

    EXPECT_EQ (counter.count(), 0);
    EXPECT_GE (frames, 58);
}
