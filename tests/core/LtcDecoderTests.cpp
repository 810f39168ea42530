// The LTC decoder most LTC tests trust: what is not a whole, sound frame it must not read as
// one. Each faulty frame stands between two good ones, which are read as always.
#include "LtcDecoder.h"
#include "support/LtcTransport.h"
#include "support/TimecodeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using namespace mirelka;

namespace
{
constexpr std::size_t halfBitSamples = 12; // 48 kHz at 25 fps

/** Writes bits as biphase mark, at a whole number of samples a half-bit: each bit begins
    with a transition, and a one has a second in its middle.
*/
struct BiphaseWriter
{
    std::vector<float> samples;
    float level = 0.5f;

    void write (const std::array<std::uint8_t, 80>& bits, std::size_t count = 80)
    {
        for (std::size_t b = 0; b < count; ++b)
        {
            level = -level;
            samples.insert (samples.end(), halfBitSamples, level);

            if (bits[b] != 0)
                level = -level;

            samples.insert (samples.end(), halfBitSamples, level);
        }
    }
};

std::vector<std::string> labels (const std::vector<DecodedLtcFrame>& frames)
{
    std::vector<std::string> texts;

    for (const auto& frame : frames)
        texts.push_back (timecodeText (frame));

    return texts;
}
} // namespace

TEST (CoreLtcDecoder, ReadsNoFaultyFrame)
{
    // Three frames from 01:00:00:00 as the encoder makes them, read back for their bits.
    const Transport transport { 48000.0, 1, 3600.0 * 25.0 };
    const auto good = transport.decode (transport.render (1920 * 3));
    ASSERT_EQ (labels (good), (std::vector<std::string> { "01:00:00:00", "01:00:00:01", "01:00:00:02" }));

    const auto writeAndRead = [&good] (const std::array<std::uint8_t, 80>& middle, std::size_t middleBitsWritten)
    {
        BiphaseWriter writer;
        writer.write (good[0].bits);
        writer.write (middle, middleBitsWritten);
        writer.write (good[2].bits);
        return labels (LtcDecoder (1920.0).decode (writer.samples.data(), writer.samples.size()));
    };

    // Written again as they were read, all three are read.
    ASSERT_EQ (writeAndRead (good[1].bits, 80), labels (good));

    struct Case
    {
        const char* fault;
        std::size_t bitToFlip; ///< 80: none
        std::size_t bitsWritten;
    };

    const Case cases[] = {
        { "the sync word's last bit flipped", 79, 80 },
        { "the sync word's first one flipped", 66, 80 },
        { "a bit of the frame units flipped", 0, 80 },
        { "a user bit flipped", 44, 80 },
        { "cut short after 70 bits", 80, 70 },
        { "cut short before its last bit", 80, 79 },
    };

    for (const auto& c : cases)
    {
        auto faulty = good[1].bits;

        if (c.bitToFlip < 80)
            faulty[c.bitToFlip] ^= 1;

        EXPECT_EQ (writeAndRead (faulty, c.bitsWritten), (std::vector<std::string> { "01:00:00:00", "01:00:00:02" })) << c.fault;
    }
}

TEST (CoreLtcDecoder, ReadsNoFrameInNoise)
{
    std::mt19937 random (20261214);
    std::uniform_real_distribution<float> white (-1.0f, 1.0f);

    struct Case
    {
        const char* noise;
        float whiteLevel;
        float humLevel; ///< of 50 Hz mains hum
    };

    const Case cases[] = {
        { "white noise at full scale", 1.0f, 0.0f },
        { "white noise at -40 dBFS", 0.01f, 0.0f },
        { "mains hum", 0.0f, 0.5f },
        { "mains hum and noise", 0.05f, 0.5f },
    };

    for (const auto& c : cases)
    {
        std::vector<float> samples (48000 * 5);

        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = c.whiteLevel * white (random) + c.humLevel * (float) std::sin (2.0 * std::numbers::pi * 50.0 * (double) i / 48000.0);

        EXPECT_TRUE (LtcDecoder (1920.0).decode (samples.data(), samples.size()).empty()) << c.noise;
    }
}
