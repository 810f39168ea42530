#include "LtcDecoder.h"
#include "core/ltc/LtcEncoder.h"
#include "support/AllocationCounter.h"
#include "support/DecodedLtc.h"
#include "support/LtcTransport.h"
#include "support/TimecodeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace mirelka;

namespace
{
/** Checks that the frames carry consecutive labels from the first one on, with the
    drop-frame flag of the rate, and nothing in the user bits and the binary group flags. A
    frame with an odd count of zeros is not read at all, and breaks the sequence.
*/
void expectConsecutiveFrames (const std::vector<DecodedLtcFrame>& frames, FrameRateIndex fps, int firstLabel)
{
    ASSERT_FALSE (frames.empty());
    auto expected = firstLabel;

    for (const auto& frame : frames)
    {
        const auto time = labelToTimecode (expected, fps);
        ASSERT_EQ (timecodeText (frame), timecodeText (time)) << "at sample " << frame.startSample;
        EXPECT_EQ (frame.dropFrame, fps == 2);
        EXPECT_FALSE (frame.colourFrame);
        const auto flags = LtcFlagBits::of (fps);

        for (int group = 1; group <= 8; ++group)
            EXPECT_EQ (frame.userGroup (group), 0);

        EXPECT_EQ (frame.bits[(std::size_t) flags.bgf0] | frame.bits[(std::size_t) flags.bgf1] | frame.bits[(std::size_t) flags.bgf2], 0);
        expected = advanceLabel (expected, fps == 2);
    }
}
} // namespace

TEST (CoreLtc, FrameLengthsFollowTheSampleDistribution)
{
    EXPECT_EQ (LtcEncoder::samplesForFrame (0, 1920.0), 1920);
    EXPECT_EQ (LtcEncoder::samplesForFrame (7, 1920.0), 1920);

    const int expected[] = { 1838, 1837, 1838, 1837, 1838 };

    for (int k = 0; k < 5; ++k)
        EXPECT_EQ (LtcEncoder::samplesForFrame (k, 1837.5), expected[k]) << k;

    // Over many frames the lengths add up to the exact count, to within one sample.
    const auto spf = 44100.0 / (30.0 / 1.001);
    std::int64_t total = 0;

    for (std::int64_t k = 0; k < 100000; ++k)
        total += LtcEncoder::samplesForFrame (k, spf);

    EXPECT_LE (std::abs ((double) total - 100000 * spf), 1.0);
}

// Every rate and several sample rates, decoded back: the timecode sequence, the frame
// lengths and the bit cells.
TEST (CoreLtc, DecodesToTheTimecodeSequence)
{
    struct Case
    {
        double sampleRate;
        FrameRateIndex fps;
        int firstLabel;
        double startFrames;
        std::vector<int> frameLengths; ///< the first few, in samples; empty: not checked
    };

    const Case cases[] = {
        { 48000.0, 1, 0, 0.0, { 1920, 1920, 1920, 1920 } },
        { 44100.0, 0, 0, 0.0, { 1838, 1837, 1838, 1837 } },
        { 48000.0, 2, 1790, 1790.0, {} }, // 00:00:59;20 across the minute
        { 48000.0, 2, 17990, 17972.0, {} }, // 00:09:59;20 across the tenth minute
        { 48000.0, 4, 100, 100.0, { 2002, 2002, 2002 } },
        { 48000.0, 5, 100, 100.0, { 1602, 1601, 1602 } },
        { 96000.0, 3, 3000, 3000.0, { 3200, 3200, 3200 } },
        { 44100.0, 1, 25 * 86399 + 20, 25 * 86399 + 20.0, {} }, // 23:59:59:20 into the next day
        { 8000.0, 1, 0, 0.0, { 320, 320 } },
        { 384000.0, 4, 0, 0.0, { 16016, 16016 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.sampleRate << " Hz, rate " << c.fps << ", from label " << c.firstLabel);

        Transport transport { c.sampleRate, c.fps, c.startFrames };
        const auto frames = transport.decode (transport.render ((std::size_t) (transport.samplesPerFrame() * 40.5)));

        ASSERT_EQ (frames.size(), 40u);
        EXPECT_EQ (frames.front().startSample, 0u);
        expectConsecutiveFrames (frames, c.fps, c.firstLabel);

        for (std::size_t i = 0; i < c.frameLengths.size(); ++i)
            EXPECT_EQ (frames[i + 1].startSample - frames[i].startSample, (std::size_t) c.frameLengths[i]) << "frame " << i;

        const auto lastLength = (double) (frames.back().startSample - frames.front().startSample) / (double) (frames.size() - 1);
        EXPECT_NEAR (lastLength, transport.samplesPerFrame(), 1.0 / (double) (frames.size() - 1));
    }
}

TEST (CoreLtc, DropFrameLabelsSkipAtTheMinute)
{
    Transport transport { 48000.0, 2, 1797.0 };
    const auto frames = transport.decode (transport.render ((std::size_t) (transport.samplesPerFrame() * 5.5)));

    ASSERT_GE (frames.size(), 4u);
    EXPECT_EQ (timecodeText (frames[2]), "00:00:59:29");
    EXPECT_EQ (timecodeText (frames[3]), "00:01:00:02");
    EXPECT_TRUE (frames[3].dropFrame);
}

TEST (CoreLtc, HalfBitsAreTwelveSamplesAt48kHz25fps)
{
    const Transport transport { 48000.0, 1 };
    const auto out = transport.render (1920 * 3);

    std::size_t lastChange = 0;

    for (std::size_t i = 1; i < out.size(); ++i)
    {
        if (out[i] != out[i - 1])
        {
            const auto cell = i - lastChange;
            EXPECT_TRUE (cell == 12 || cell == 24) << "cell of " << cell << " samples ending at " << i;
            lastChange = i;
        }
    }

    for (const auto sample : out)
        EXPECT_EQ (std::abs (sample), (float) 0.7);
}

// Frame 00:00:00:00 has 64 zero bits: each inverts the level once, then the sync word.
TEST (CoreLtc, TheFlagBitsSitWhereTheRateRequires)
{
    const LtcFlagBits thirtyFamily { 43, 58, 59, 27 }, twentyFive { 27, 58, 43, 59 };
    const std::pair<FrameRateIndex, LtcFlagBits> cases[] = {
        { 0, thirtyFamily },
        { 1, twentyFive },
        { 2, thirtyFamily },
        { 3, thirtyFamily },
        { 4, thirtyFamily },
        { 5, thirtyFamily },
    };

    for (const auto& [rate, bits] : cases)
        EXPECT_EQ (LtcFlagBits::of (rate), bits) << rate;
}

// Every frame carries the user bits, a date flagged by BGF2 where the rate puts it, and an
// even count of zeros, so that every sync word starts with the same edge: the decoder reads
// no frame whose zeros are odd, so none may be missing.
TEST (CoreLtc, EveryFrameCarriesTheUserBitsWithTheirFlagAndEvenZeros)
{
    for (const auto* setting : { "0A1B2C3D", "2026-12-13 +01:00" })
    {
        for (const FrameRateIndex rate : { 1, 2 })
        {
            Transport transport { 48000.0, rate };
            transport.userBits = *readUserBits (setting).bits;
            const auto frames = transport.decode (transport.render (48000));
            ASSERT_GE (frames.size(), 24u);
            const auto flags = LtcFlagBits::of (rate);

            EXPECT_EQ (framesAfterAGap (frames, transport.samplesPerFrame()), std::vector<std::string> {}) << setting;

            for (const auto& frame : frames)
            {
                for (int group = 1; group <= 8; ++group)
                    EXPECT_EQ (frame.userGroup (group), transport.userBits.groups[(std::size_t) group - 1]) << setting << " group " << group;

                EXPECT_EQ (frame.bits[(std::size_t) flags.bgf0], 0) << setting;
                EXPECT_EQ (frame.bits[(std::size_t) flags.bgf1], 0) << setting;
                EXPECT_EQ (frame.bits[(std::size_t) flags.bgf2], transport.userBits.dateAndTimeZone ? 1 : 0) << setting;
                EXPECT_EQ (frame.syncWordEdge, frames.front().syncWordEdge) << setting << " at " << timecodeText (frame);
            }
        }
    }
}

// 00:00:00:00 without user bits: zeros but for the polarity correction bit (bit 27 at 24
// fps), which the three zeros of the sync word make a one.
TEST (CoreLtc, FrameZeroIsZerosThePolarityBitAndTheSyncWord)
{
    const Transport transport { 48000.0, 0 };
    const auto out = transport.render (2000);
    const auto halfBit = 2000 / 160.0; // 2000 samples per frame at 24 fps

    for (int bit = 0; bit < 64; ++bit)
    {
        const auto firstHalf = out[(std::size_t) (bit * 2 * halfBit + 1)];
        const auto secondHalf = out[(std::size_t) ((bit * 2 + 1) * halfBit + 1)];
        EXPECT_EQ (firstHalf != secondHalf, bit == 27) << "bit " << bit;
    }

    const auto frames = transport.decode (transport.render (2000 * 2));
    ASSERT_FALSE (frames.empty());
    EXPECT_EQ (timecodeText (frames[0]), "00:00:00:00");
}

TEST (CoreLtc, PolarityCarriesAcrossFrameBoundaries)
{
    const Transport transport { 44100.0, 2 };
    const auto out = transport.render (44100);
    const auto frames = transport.decode (out);
    ASSERT_GT (frames.size(), 20u);

    for (std::size_t i = 1; i < frames.size(); ++i)
    {
        const auto start = frames[i].startSample;
        EXPECT_EQ (out[start], -out[start - 1]) << "frame " << i;
    }
}

TEST (CoreLtc, OutputDoesNotDependOnTheBlockSize)
{
    Transport transport { 44100.0, 2, 1795.3 };
    transport.blockSize = 8192;
    const auto reference = transport.render (44100 * 2);

    for (int blockSize : { 1, 7, 64, 512, 4096 })
    {
        transport.blockSize = blockSize;
        EXPECT_EQ (transport.render (44100 * 2), reference) << "block size " << blockSize;
    }
}

// After a start or a jump, the stream lines up with the host position: a frame begins at
// the sample where the position reaches that frame's start.
TEST (CoreLtc, ResyncAlignsFramesWithTheHostPosition)
{
    for (const FrameRateIndex fps : { 1, 2, 4 })
    {
        for (const double phase : { 0.0, 0.25, 0.5, 0.99 })
        {
            SCOPED_TRACE (::testing::Message() << "rate " << fps << ", phase " << phase);

            Transport transport { 48000.0, fps, 1000.0 + phase };
            const auto spf = transport.samplesPerFrame();
            const auto frames = transport.decode (transport.render ((std::size_t) (spf * 6)));
            ASSERT_FALSE (frames.empty());

            const auto expectedStart = phase == 0.0 ? 0.0 : (1.0 - phase) * spf;
            EXPECT_NEAR ((double) frames.front().startSample, expectedStart, 1.0);

            const auto currentLabel = transport.blockAt (0, true).currentFrame;
            const auto firstLabel = phase == 0.0 ? currentLabel : advanceLabel (currentLabel, fps == 2);
            expectConsecutiveFrames (frames, fps, firstLabel);
        }
    }
}

// After a jump, a switch off or a stop, the stream stays silent until the next frame
// boundary of the position, and goes on from there with that frame; switched off or stopped,
// it is silent throughout.
TEST (CoreLtc, InterruptionsLeaveSilenceUntilTheNextBoundary)
{
    struct Step
    {
        std::size_t atSample; ///< where the block starts in the transport's samples
        std::size_t length;
        enum Change
        {
            none,
            restart,
            jumpTo1500AndAHalf,
            switchedOff,
            stopped
        } change;
    };

    struct Case
    {
        const char* what;
        std::vector<Step> steps; ///< the last one checked
        std::size_t silentSamples;
        const char* firstFrame; ///< empty: silent throughout
        bool running; ///< with the transport, whether LTC is on or not
    };

    const Case cases[] = {
        { "a jump to 00:01:00:00 and half a frame", { { 0, 1920 * 10, Step::restart }, { 0, 1920 * 5, Step::jumpTo1500AndAHalf } }, 960, "00:01:00:01", true },
        { "switched off", { { 0, 480, Step::restart }, { 480, 480, Step::switchedOff } }, 480, "", true },
        { "switched on again a quarter into frame 1", { { 0, 480, Step::restart }, { 480, 480, Step::switchedOff }, { 2400, 1920 * 3, Step::none } }, 1440, "00:00:00:02", true },
        { "the host stopped", { { 0, 960, Step::restart }, { 960, 960, Step::stopped } }, 960, "", false },
        { "the host playing again a quarter into frame 1", { { 0, 960, Step::restart }, { 960, 960, Step::stopped }, { 2400, 1920 * 3, Step::none } }, 1440, "00:00:00:02", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const Transport transport { 48000.0, 1 };
        LtcEncoder encoder;
        std::vector<float> out;

        for (const auto& step : c.steps)
        {
            auto played = transport;
            played.startFrames = step.change == Step::jumpTo1500AndAHalf ? 1500.5 : 0.0;
            auto block = played.blockAt (step.atSample, step.change == Step::restart || step.change == Step::jumpTo1500AndAHalf);
            block.ltcenabled = step.change != Step::switchedOff;
            block.outputsRun = step.change != Step::stopped;
            out.assign (step.length, 0.0f);
            encoder.renderLtc (out.data(), (int) out.size(), block);
        }

        const auto firstSound = std::find_if (out.begin(), out.end(), [] (float sample)
                                              { return sample != 0.0f; });
        EXPECT_EQ ((std::size_t) (firstSound - out.begin()), c.silentSamples);
        EXPECT_EQ (encoder.isRunning(), c.running);

        const auto frames = transport.decode (out);

        if (*c.firstFrame == 0)
        {
            EXPECT_TRUE (frames.empty());
        }
        else
        {
            ASSERT_FALSE (frames.empty());
            EXPECT_EQ (frames.front().startSample, c.silentSamples);
            EXPECT_EQ (timecodeText (frames.front()), c.firstFrame);
        }
    }
}

TEST (CoreLtc, BadInputStaysQuietOrSafe)
{
    // No sample rate: frames of no samples, nothing written.
    {
        Transport transport { 0.0, 1 };
        LtcEncoder encoder;
        std::vector<float> out (512, 0.0f);
        auto block = transport.blockAt (0, true);
        block.sampleRate = 0.0;
        block.positionInFrames = std::nan ("");
        encoder.renderLtc (out.data(), 512, block);
        EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float s)
                                  { return s == 0.0f; }));
    }

    // A position before zero encodes 00:00:00:00 until the labels reach zero.
    {
        Transport transport { 48000.0, 1, -3.0 };
        const auto frames = transport.decode (transport.render (1920 * 6));
        ASSERT_GE (frames.size(), 5u);

        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ (timecodeText (frames[i]), "00:00:00:00") << i;

        EXPECT_EQ (timecodeText (frames[4]), "00:00:00:01");
    }

    // A rate index outside 0..5 numbers frames at 30.
    {
        Transport transport { 48000.0, 3, 29.0 };
        LtcEncoder encoder;
        std::vector<float> out (1600 * 3, 0.0f);
        auto block = transport.blockAt (0, true);
        block.fps = 9;
        encoder.renderLtc (out.data(), (int) out.size(), block);
        const auto frames = transport.decode (out);
        ASSERT_GE (frames.size(), 2u);
        EXPECT_EQ (timecodeText (frames[0]), "00:00:00:29");
        EXPECT_EQ (timecodeText (frames[1]), "00:00:01:00");
    }

    // A null channel (a bus with no channels) is skipped.
    {
        LtcEncoder encoder;
        encoder.renderLtc (nullptr, 512, Transport().blockAt (0, true));
        EXPECT_TRUE (encoder.isRunning());
    }
}

TEST (CoreLtc, RenderingNeverAllocates)
{
    const Transport transport { 44100.0, 2, 1790.7 };
    LtcEncoder encoder;
    std::vector<float> out (44100 * 3, 0.0f);
    const int blockSizes[] = { 1, 7, 333, 64, 4099 };

    const AllocationCounter counter;
    std::size_t done = 0;

    for (int i = 0; done < out.size(); ++i)
    {
        const auto count = std::min ((std::size_t) blockSizes[i % 5], out.size() - done);
        encoder.renderLtc (out.data() + done, (int) count, transport.blockAt (done, done == 0 || i % 50 == 0));
        done += count;
    }

    EXPECT_EQ (counter.count(), 0);
}

// Where half-bits are no whole number of samples, each frame runs a bit clock of a whole
// number of samples B, the whole number below or above the exact frame length: every
// transition (each bit's start, each one's middle) lies within one sample of h × B / 160
// from the frame's start, and the 160 half-bits sum to the frame's length, or to one sample
// more where the frame ends a sample before its last half-bit would.
TEST (CoreLtc, HalfBitsLieWithinASampleOfTheFramesBitClock)
{
    for (const auto& [sampleRate, fps] : { std::pair { 44100.0, 2 }, std::pair { 44100.0, 0 }, std::pair { 48000.0, 5 } })
    {
        SCOPED_TRACE (::testing::Message() << sampleRate << " Hz, rate " << fps);
        const Transport transport { sampleRate, fps };
        const auto out = transport.render ((std::size_t) (transport.samplesPerFrame() * 12.5));
        const auto frames = transport.decode (out);
        ASSERT_EQ (frames.size(), 12u);

        const auto spf = transport.samplesPerFrame();

        for (std::size_t i = 0; i + 1 < frames.size(); ++i)
        {
            SCOPED_TRACE (::testing::Message() << "frame " << i);
            const auto start = frames[i].startSample;
            const auto length = frames[i + 1].startSample - start;
            EXPECT_NEAR ((double) length, spf, 1.0);

            // Half-bit h begins with a transition where a bit begins (h even) and in the
            // middle of a one.
            std::vector<std::size_t> transitions, halfBits;

            for (std::size_t j = 1; j < length; ++j)
                if (out[start + j] != out[start + j - 1])
                    transitions.push_back (j);

            for (std::size_t h = 1; h < 160; ++h)
                if (h % 2 == 0 || frames[i].bits[h / 2] == 1)
                    halfBits.push_back (h);

            ASSERT_EQ (transitions.size(), halfBits.size());

            const auto fitsTheBitClock = [&] (double bitClock)
            {
                for (std::size_t t = 0; t < transitions.size(); ++t)
                    if (std::abs ((double) transitions[t] - (double) halfBits[t] * bitClock / 160.0) > 1.0)
                        return false;

                return bitClock == (double) length || bitClock == (double) length + 1.0;
            };

            EXPECT_TRUE (fitsTheBitClock (std::floor (spf)) || fitsTheBitClock (std::floor (spf) + 1.0));
        }
    }
}
