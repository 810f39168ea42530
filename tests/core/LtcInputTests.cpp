// The reader plug-in's input from samples to a host's view of each block: LTC rendered by
// the project's encoder, read block by block, placed where the input's timecode stands.
#include "core/clock/TimecodeClock.h"
#include "core/engine/LtcInput.h"
#include "support/LtcInputParts.h"
#include "support/LtcTransport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mirelka;

namespace
{
constexpr int blockSize = 512;

/** Every block of the input, read as the reader plug-in reads it: where the input stands at
    each block's first sample.
*/
std::vector<FollowedBlock> readBlocks (const std::vector<float>& input, double sampleRate, FollowSettings settings = {})
{
    LtcInput reader (sampleRate, 0);
    std::vector<FollowedBlock> blocks;

    for (std::size_t done = 0; done + blockSize <= input.size(); done += blockSize)
        blocks.push_back (followBlock (reader, input.data() + done, blockSize, settings));

    return blocks;
}

/** Seconds of timecode at a sample of a render, as the engine counts them. */
double secondsAt (const Transport& transport, std::size_t sample)
{
    return (transport.startFrames + (double) sample / transport.samplesPerFrame()) / frameRates[(std::size_t) transport.fps].exactFps;
}
} // namespace

// At every rate and two sample rates, every block after the lock stands where the input's
// timecode stands at its first sample, within a tenth of a millisecond, at the rate sent;
// the lock comes with the third frame, from the middle of a second, where no frame number
// tells the rate's family yet: its frame period does.
TEST (CoreLtcInput, EachBlockStandsWhereTheInputsTimecodeIs)
{
    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        for (FrameRateIndex rate = 0; rate < numFrameRates; ++rate)
        {
            SCOPED_TRACE (::testing::Message() << "rate " << rate << " at " << sampleRate << " Hz");
            const Transport transport { sampleRate, rate, 3600.0 * frameRates[(std::size_t) rate].nominalFps + 12.0 };
            const auto blocks = readBlocks (transport.render ((std::size_t) (2 * sampleRate)), sampleRate);
            std::size_t firstLocked = blocks.size();

            for (std::size_t i = 0; i < blocks.size(); ++i)
            {
                if (blocks[i].state == ReadingState::noLtc)
                {
                    ASSERT_EQ (firstLocked, blocks.size()) << "block " << i << " lost the lock";
                    continue;
                }

                firstLocked = std::min (firstLocked, i);
                ASSERT_EQ (blocks[i].state, ReadingState::locked) << "block " << i;
                EXPECT_TRUE (blocks[i].host.playing);
                EXPECT_EQ (timecodeRateOfHost (*blocks[i].host.frameRate), rate);
                EXPECT_NEAR (blocks[i].host.seconds, secondsAt (transport, i * blockSize), 1.0e-4) << "block " << i;
            }

            EXPECT_LE ((double) firstLocked * blockSize, 3.0 * transport.samplesPerFrame() + blockSize);
        }
    }
}

// A dropout: the outputs run on for the freewheel, then stop, until the input returns and
// locks again; with Jam they run on throughout, where the input's timecode would be.
TEST (CoreLtcInput, ADropoutFreewheelsThenStopsOrJams)
{
    const Transport transport { 48000.0, 1, 89997.0 };
    auto input = transport.render (48000 * 3);
    std::fill (input.begin() + 48000, input.begin() + 96000, 0.0f); // the second second is silent

    const auto stateAt = [] (const std::vector<FollowedBlock>& blocks, double seconds)
    { return blocks[(std::size_t) (seconds * 48000.0 / blockSize)].state; };

    const auto stopped = readBlocks (input, 48000.0, { 10, false });
    EXPECT_EQ (stateAt (stopped, 0.9), ReadingState::locked);
    EXPECT_EQ (stateAt (stopped, 1.2), ReadingState::freewheeling);
    EXPECT_EQ (stateAt (stopped, 1.6), ReadingState::noLtc);
    EXPECT_EQ (stateAt (stopped, 2.5), ReadingState::locked);

    const auto jammed = readBlocks (input, 48000.0, { 10, true });
    EXPECT_EQ (stateAt (jammed, 1.2), ReadingState::freewheeling);
    EXPECT_EQ (stateAt (jammed, 1.6), ReadingState::jammed);
    EXPECT_EQ (stateAt (jammed, 2.5), ReadingState::locked);

    for (const auto seconds : { 1.2, 1.6, 1.95 })
    {
        const auto i = (std::size_t) (seconds * 48000.0 / blockSize);
        EXPECT_NEAR (jammed[i].host.seconds, secondsAt (transport, i * blockSize), 1.0e-3) << seconds;
    }
}

// A locate at the source: within three frames the blocks stand at the new place.
TEST (CoreLtcInput, AJumpAtTheSourceIsFollowed)
{
    const Transport first { 48000.0, 1, 89997.0 };
    const Transport second { 48000.0, 1, 180000.0 };
    auto input = first.render (48000);
    const auto after = second.render (48000);
    input.insert (input.end(), after.begin(), after.end());

    const auto blocks = readBlocks (input, 48000.0);
    const auto jumpBlock = (std::size_t) (48000 / blockSize);
    const auto settled = jumpBlock + (std::size_t) (3.0 * 1920.0 / blockSize) + 1;

    EXPECT_NEAR (blocks[jumpBlock - 1].host.seconds, secondsAt (first, (jumpBlock - 1) * blockSize), 1.0e-3);

    for (auto i = settled; i < blocks.size(); ++i)
    {
        ASSERT_EQ (blocks[i].state, ReadingState::locked) << "block " << i;
        EXPECT_NEAR (blocks[i].host.seconds, 7200.0 + (double) (i * blockSize - 48000) / 48000.0, 1.0e-4) << "block " << i;
    }
}

// The user bits of the input are taken up with the lock; all zero, they are none.
TEST (CoreLtcInput, UserBitsComeWithTheLock)
{
    Transport transport { 48000.0, 3, 1017.0 };
    LtcInput plain (48000.0, 0);
    const auto silent = transport.render (24000);
    followBlock (plain, silent.data(), (int) silent.size(), {});
    EXPECT_EQ (plain.userBits(), 0u);

    transport.userBits = *readUserBits ("0A1B2C3D").bits;
    const auto input = transport.render (24000);
    LtcInput reader (48000.0, 0);
    followBlock (reader, input.data(), (int) input.size(), {});
    EXPECT_EQ (reader.userBits(), transport.userBits.packed());
}
