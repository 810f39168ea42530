#include "LtcDecoder.h"
#include "core/LtcEncoder.h"
#include "support/AllocationCounter.h"
#include "support/LtcTransport.h"
#include "support/TimecodeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace mirelka;

namespace
{
/** Checks that the frames carry consecutive labels from the first one on, with the
    drop-frame flag of the rate, nothing in the user bits and the binary group flags, and an
    even count of zeros.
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
        EXPECT_EQ (std::count (frame.bits.begin(), frame.bits.end(), 0) % 2, 0);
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
// even count of zeros, so that every sync word starts with the same edge.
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

            for (const auto& frame : frames)
            {
                for (int group = 1; group <= 8; ++group)
                    EXPECT_EQ (frame.userGroup (group), transport.userBits.groups[(std::size_t) group - 1]) << setting << " group " << group;

                EXPECT_EQ (frame.bits[(std::size_t) flags.bgf0], 0) << setting;
                EXPECT_EQ (frame.bits[(std::size_t) flags.bgf1], 0) << setting;
                EXPECT_EQ (frame.bits[(std::size_t) flags.bgf2], transport.userBits.dateAndTimeZone ? 1 : 0) << setting;
                EXPECT_EQ (std::count (frame.bits.begin(), frame.bits.end(), 0) % 2, 0) << setting << " at " << timecodeText (frame);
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

TEST (CoreLtc, JumpRestartsWithSilenceUntilTheNextBoundary)
{
    const Transport transport { 48000.0, 1 };
    LtcEncoder encoder;
    transport.render (encoder, 1920 * 10);

    // A locate to 00:01:00:00 plus half a frame.
    Transport located = transport;
    located.startFrames = 1500.5;
    std::vector<float> after (1920 * 5, 0.0f);
    encoder.renderLtc (after.data(), (int) after.size(), located.blockAt (0, true));

    for (std::size_t i = 0; i < 960; ++i)
        ASSERT_EQ (after[i], 0.0f) << i;

    const auto frames = transport.decode (after);
    ASSERT_FALSE (frames.empty());
    EXPECT_EQ (frames.front().startSample, 960u);
    EXPECT_EQ (timecodeText (frames.front()), "00:01:00:01");
}

TEST (CoreLtc, SwitchingOffStopsAndSwitchingOnResyncs)
{
    const Transport transport { 48000.0, 1 };
    LtcEncoder encoder;
    std::vector<float> block (480, 0.0f);

    auto playing = transport.blockAt (0, true);
    encoder.renderLtc (block.data(), 480, playing);
    EXPECT_GT (std::abs (block[100]), 0.0f);
    EXPECT_TRUE (encoder.isRunning());

    std::fill (block.begin(), block.end(), 0.0f);
    auto off = transport.blockAt (480, false);
    off.ltcenabled = false;
    encoder.renderLtc (block.data(), 480, off);
    EXPECT_TRUE (std::all_of (block.begin(), block.end(), [] (float s)
                              { return s == 0.0f; }));

    // Back on a quarter frame into frame 1: silent to its end, then frame 2 on its boundary.
    std::vector<float> later (1920 * 3, 0.0f);
    encoder.renderLtc (later.data(), (int) later.size(), transport.blockAt (2400, false));
    const auto frames = transport.decode (later);
    ASSERT_FALSE (frames.empty());
    EXPECT_EQ (frames.front().startSample, 1440u);
    EXPECT_EQ (timecodeText (frames.front()), "00:00:00:02");
}

TEST (CoreLtc, StoppedHostGetsSilence)
{
    const Transport transport { 48000.0, 1 };
    LtcEncoder encoder;
    std::vector<float> block (960, 0.0f);
    encoder.renderLtc (block.data(), 960, transport.blockAt (0, true));

    auto stopped = transport.blockAt (960, true);
    stopped.outputsRun = false;
    std::fill (block.begin(), block.end(), 0.0f);
    encoder.renderLtc (block.data(), 960, stopped);

    EXPECT_FALSE (encoder.isRunning());
    EXPECT_TRUE (std::all_of (block.begin(), block.end(), [] (float s)
                              { return s == 0.0f; }));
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

// Sample j of a frame carries half-bit trunc(j * 160 / B), at most the last, where the bit
// clock B is the whole or next whole number of samples per frame, by where the frame's
// number falls on the sample grid. Checked sample by sample at rates whose half-bits are
// no whole number of samples.
TEST (CoreLtc, HalfBitsFallOnTheScaledBitClock)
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
            const auto start = frames[i].startSample;
            const auto length = frames[i + 1].startSample - start;
            EXPECT_EQ ((int) length, LtcEncoder::samplesForFrame ((std::int64_t) i, spf)) << "frame " << i;

            const auto grid = frames[i].frames * spf;
            const auto bitClock = std::floor (spf) + std::round (grid) - std::floor (grid);
            const auto halfBitOf = [&] (std::size_t j)
            { return std::min (159, (int) ((double) j * (160.0 / bitClock))); };

            for (std::size_t j = 1; j < length; ++j)
            {
                const auto changes = out[start + j] != out[start + j - 1];
                const auto halfBit = halfBitOf (j);

                if (halfBit == halfBitOf (j - 1))
                {
                    ASSERT_FALSE (changes) << "frame " << i << ", sample " << j << " inside half-bit " << halfBit;
                }
                else if (halfBit % 2 == 0)
                {
                    ASSERT_TRUE (changes) << "frame " << i << ", bit " << halfBit / 2 << " starts without a transition";
                }
            }
        }
    }
}
