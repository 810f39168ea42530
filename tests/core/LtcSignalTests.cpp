// The LTC as a receiver's input sees it: its level, the channels that carry it, and the
// edges with SMPTE's rise time, measured on rendered samples.
#include "core/ltc/LtcSignal.h"
#include "support/AllocationCounter.h"
#include "support/LtcEdges.h"
#include "support/LtcTransport.h"
#include "support/TimecodeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace mirelka;

namespace
{
double dbfsOf (double amplitude)
{
    return 20.0 * std::log10 (amplitude);
}

} // namespace

TEST (CoreLtcLevel, TypedLevels)
{
    struct Case
    {
        const char* typed;
        std::optional<double> dbfs; ///< none where it is refused
    };

    const Case cases[] = {
        { "-12", -12.0 },
        { " -12.5 ", -12.5 },
        { "-6 dBFS", -6.0 },
        { "-6dB", -6.0 },
        { "-3,5 dbfs", -3.5 },
        { "-20.04", -20.0 },
        { "-20.06", -20.1 },
        { "0", 0.0 },
        { "+0", 0.0 },
        { "-0.0", 0.0 },
        { "-40", -40.0 },
        { "-40.04", -40.0 },
        { "", std::nullopt },
        { "loud", std::nullopt },
        { "dBFS", std::nullopt },
        { "-", std::nullopt },
        { "--3", std::nullopt },
        { "-3-", std::nullopt },
        { "-1e1", std::nullopt },
        { "inf", std::nullopt },
        { "nan", std::nullopt },
        { "1", std::nullopt },
        { "0.06", std::nullopt },
        { "-40.1", std::nullopt },
        { "-100", std::nullopt },
    };

    for (const auto& c : cases)
    {
        const auto reading = LtcLevel::read (c.typed);
        EXPECT_EQ (reading.dbfs, c.dbfs) << '"' << c.typed << '"';
        EXPECT_EQ (reading.refusal.empty(), c.dbfs.has_value()) << '"' << c.typed << '"';
    }
}

// Every level of the range is stored as text that loads back as the same level, shown in
// dBFS; a stored value that is no number loads as the default, one outside as the nearer end.
TEST (CoreLtcLevel, StoredAndShownLevels)
{
    for (int tenths = -400; tenths <= 0; ++tenths)
    {
        char typed[16];
        std::snprintf (typed, sizeof (typed), "%.1f", tenths / 10.0);
        const auto dbfs = LtcLevel::read (typed).dbfs;
        ASSERT_TRUE (dbfs.has_value()) << tenths;
        EXPECT_EQ (LtcLevel::readStored (LtcLevel::storedText (*dbfs)), *dbfs) << tenths;
    }

    EXPECT_EQ (LtcLevel::displayText (LtcLevel::defaultDbfs), "-3.1 dBFS");
    EXPECT_EQ (LtcLevel::displayText (*LtcLevel::read ("-0").dbfs), "0.0 dBFS");
    EXPECT_EQ (LtcLevel::storedText (-40.0), "-40.0");

    EXPECT_EQ (LtcLevel::readStored ("loud"), LtcLevel::defaultDbfs);
    EXPECT_EQ (LtcLevel::readStored (""), LtcLevel::defaultDbfs);
    EXPECT_EQ (LtcLevel::readStored ("-60"), -40.0);
    EXPECT_EQ (LtcLevel::readStored ("6"), 0.0);
}

TEST (CoreLtcLevel, ChannelsThatCarryTheLtc)
{
    struct Case
    {
        int storedChoice;
        int numChannels;
        int rendered, copy;
    };

    const Case cases[] = {
        { 0, 2, 0, -1 },
        { 1, 2, 1, -1 },
        { 2, 2, 0, 1 },
        { 0, 1, 0, -1 },
        { 1, 1, 0, -1 },
        { 2, 1, 0, -1 },
        { 7, 2, 0, -1 }, // no choice: left
        { -1, 2, 0, -1 },
        { 2, 0, -1, -1 },
    };

    for (const auto& c : cases)
    {
        const auto channels = ltcChannelsOf (ltcChannelOf (c.storedChoice), c.numChannels);
        EXPECT_EQ (channels.rendered, c.rendered) << c.storedChoice << " of " << c.numChannels;
        EXPECT_EQ (channels.copy, c.copy) << c.storedChoice << " of " << c.numChannels;
    }
}

// At every level, square or shaped, the peak is the level within 0.1 dB, no sample goes
// beyond it, and the project's decoder reads every frame. The default is ±0.7 exactly, as
// the first versions rendered it.
TEST (CoreLtcLevel, PeakIsTheLevelSetAndEveryFrameDecodes)
{
    for (const auto dbfs : { -40.0, -20.0, LtcLevel::defaultDbfs, 0.0 })
    {
        for (const auto smpteEdges : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << dbfs << " dBFS, SMPTE edges " << smpteEdges);
            Transport transport { 48000.0, 1, 3600.0 * 25 };
            transport.signal = { dbfs, smpteEdges };
            const auto out = transport.render (48000 * 2);
            const auto peak = peakOf (out);

            EXPECT_NEAR (dbfsOf (peak), dbfs, 0.1);
            EXPECT_EQ (peak, (float) LtcLevel::amplitudeOf (dbfs));
            const auto frames = transport.decode (out);
            ASSERT_GE (frames.size(), 49u);
            EXPECT_EQ (timecodeText (frames.front()), "01:00:00:00");
            EXPECT_EQ (timecodeText (frames.back()), timecodeText (labelToTimecode (3600 * 25 + (int) frames.size() - 1, 1)));

            if (dbfs == LtcLevel::defaultDbfs && ! smpteEdges)
            {
                EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float s)
                                          { return s == 0.7f || s == -0.7f; }));
            }
        }
    }
}

// Every transition, at every sample rate, rises in 40 µs ± 10 µs from 10 % to 90 % of the
// swing as a converter puts it on the cable (the samples reconstructed band-limited), and
// swings past the new level by less than 2 % of the swing (a square wave's, by 14 to 17 %);
// its 50 % point lies within a sample of the square wave's edge; and the square wave's own
// edges are as sharp as the samples allow.
TEST (CoreLtcEdges, RiseTimeAndTimingAsAConverterPutsThem)
{
    struct Case
    {
        double sampleRate;
        FrameRateIndex fps;
    };

    const Case cases[] = { { 44100.0, 3 }, { 48000.0, 4 }, { 96000.0, 2 }, { 192000.0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.sampleRate << " Hz, rate " << c.fps);
        Transport transport { c.sampleRate, c.fps, 1000.3 };
        const auto squareWave = transport.render ((std::size_t) (0.2 * c.sampleRate));
        transport.signal = { -6.0, true };
        const auto shaped = transport.render ((std::size_t) (0.2 * c.sampleRate));
        const auto peak = (float) LtcLevel::amplitudeOf (-6.0);

        const auto squareEdges = edgesOf (squareWave, peakOf (squareWave));
        const auto shapedEdges = bandLimitedEdgesOf (shaped, peak);
        ASSERT_GT (shapedEdges.size(), 300u);
        EXPECT_LE (peakOf (shaped), peak);

        auto shortest = 1.0e9, longest = 0.0, overshoot = 0.0;

        for (const auto& edge : shapedEdges)
        {
            const auto riseMicroseconds = 1.0e6 * edge.riseSamples / c.sampleRate;
            shortest = std::min (shortest, riseMicroseconds);
            longest = std::max (longest, riseMicroseconds);
            overshoot = std::max (overshoot, edge.overshoot);
            ASSERT_NEAR (riseMicroseconds, 40.0, 10.0) << "edge at sample " << edge.zeroCrossing;
            ASSERT_LT (edge.overshoot, 0.02) << "edge at sample " << edge.zeroCrossing;

            const auto square = std::min_element (squareEdges.begin(), squareEdges.end(), [&edge] (const auto& a, const auto& b)
                                                  { return std::abs (a.zeroCrossing - edge.zeroCrossing) < std::abs (b.zeroCrossing - edge.zeroCrossing); });
            ASSERT_NEAR (edge.zeroCrossing, square->zeroCrossing, 1.0);
        }

        for (const auto& edge : squareEdges)
            ASSERT_LT (edge.riseSamples, 1.0);

        // The square wave rings on the cable, as the measure must see: over some of its edges.
        auto squareOvershoot = 0.0;
        const std::vector<float> someSquareEdges (squareWave.begin() + (std::ptrdiff_t) (0.1 * c.sampleRate), squareWave.begin() + (std::ptrdiff_t) (0.13 * c.sampleRate));

        for (const auto& edge : bandLimitedEdgesOf (someSquareEdges, peakOf (squareWave)))
            squareOvershoot = std::max (squareOvershoot, edge.overshoot);

        EXPECT_GT (squareOvershoot, 0.1);

        std::printf ("%.0f Hz: SMPTE edges rise in %.1f to %.1f µs as a converter puts them, overshoot at most %.2f %% of the swing (square edges: %.2f %%)\n",
                     c.sampleRate,
                     shortest,
                     longest,
                     100.0 * overshoot,
                     100.0 * squareOvershoot);
        EXPECT_EQ (transport.decode (shaped).size(), transport.decode (squareWave).size());
    }
}

// Shaped edges and a level set change nothing of how the stream runs: the same samples for
// any block size, and no allocation when the level or the sample rate changes on the way.
TEST (CoreLtcEdges, BlockSizeIndependentAndAllocationFree)
{
    Transport transport { 44100.0, 2, 1795.3 };
    transport.signal = { -12.5, true };
    transport.blockSize = 8192;
    const auto reference = transport.render (44100 * 2);

    for (int blockSize : { 1, 7, 512, 4096 })
    {
        transport.blockSize = blockSize;
        EXPECT_EQ (transport.render (44100 * 2), reference) << "block size " << blockSize;
    }

    LtcEncoder encoder;
    std::vector<float> out (4096, 0.0f);
    const AllocationCounter counter;

    for (int block = 0; block < 200; ++block)
    {
        transport.sampleRate = block < 100 ? 44100.0 : 192000.0;
        transport.signal.levelDbfs = block % 2 == 0 ? -12.5 : -40.0;
        encoder.renderLtc (out.data(), (int) out.size(), transport.blockAt ((std::size_t) block * out.size(), block % 100 == 0));
    }

    EXPECT_EQ (counter.count(), 0);
}
