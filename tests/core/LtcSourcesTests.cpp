// A main and a backup LTC through the reader's engine, at every rate: the outputs go over to
// the backup when the main drops out and back when it returns, without a jump (no LTC
// restart, no new lock of the clock, every block where the last one left off), and stay
// where they are when the other source stands elsewhere, unless a jump to it is set.
#include "core/engine/ReaderEngine.h"
#include "support/LtcTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace mirelka;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr std::size_t blockSize = 480;

double readingNowMs = 0;
double readReadingNow() noexcept { return readingNowMs; }

/** What the outputs did over a run. */
struct Played
{
    std::vector<LtcSource> sources; ///< part by part
    int restarts = 0; ///< LTC streams started, the first one included
    int locks = 0; ///< new locks of the clock, the first one included
    int stoppedBlocks = 0; ///< parts after the first lock where the outputs stood
    double largestStepMs = 0; ///< the furthest a running block stood from where the last one ended

    bool usedBackup() const { return std::find (sources.begin(), sources.end(), LtcSource::backup) != sources.end(); }
};

/** Plays the two inputs (no backup channel where it is empty) block by block. */
Played play (const std::vector<float>& main, const std::vector<float>& backup, BackupSettings backupSettings, FollowSettings follow = {})
{
    ReaderEngineSettings settings;
    settings.clockOutputsOn = settings.mtcOn = true;
    settings.regenerate = true;
    settings.follow = follow;
    settings.backup = backupSettings;

    ReaderEngine engine;
    Played played;
    std::uint64_t lockId = 0;
    std::optional<double> expectedSeconds;

    for (std::size_t done = 0; done + blockSize <= main.size(); done += blockSize)
    {
        readingNowMs = 1000.0 * (double) done / sampleRate;
        engine.decide ({ main.data() + done, (int) blockSize, sampleRate, false, &readReadingNow, backup.empty() ? nullptr : backup.data() + done }, settings, [&] (const ReaderPart& part)
                       {
            played.sources.push_back (engine.inputs().sourceInUse());

            const auto& decisions = part.decisions;
            const auto running = part.followed.host.playing;
            played.restarts += decisions.ltc.restart && decisions.ltc.outputsRun ? 1 : 0;

            if (decisions.clock.running && decisions.clock.lockId != lockId)
            {
                ++played.locks;
                lockId = decisions.clock.lockId;
            }

            if (running && expectedSeconds.has_value())
                played.largestStepMs = std::max (played.largestStepMs, 1000.0 * std::abs (part.followed.host.seconds - *expectedSeconds));

            if (! running && played.locks > 0)
                ++played.stoppedBlocks;

            expectedSeconds = running ? std::optional (part.followed.host.seconds + part.numSamples / sampleRate * part.followed.host.pace.value_or (1.0)) : std::nullopt; });
    }

    return played;
}

/** LTC from a number of frames on, at a rate, with silence from one second to another. */
std::vector<float> ltc (FrameRateIndex rate, double startFrames, double seconds, double silentFrom = 0, double silentTo = 0)
{
    Transport transport { sampleRate, rate, startFrames };
    auto samples = transport.render ((std::size_t) (seconds * sampleRate));
    std::fill (samples.begin() + (std::ptrdiff_t) (silentFrom * sampleRate), samples.begin() + (std::ptrdiff_t) (silentTo * sampleRate), 0.0f);
    return samples;
}

constexpr double start = 36000.0; ///< ten hours in, in frames at 1 fps: scaled by each rate
constexpr double seconds = 8.0;

/** Runs a check at each of the six rates, with the rate's real frames a second. */
void atEveryRate (const std::function<void (FrameRateIndex, double)>& check)
{
    for (FrameRateIndex rate = 0; rate < numFrameRates; ++rate)
    {
        SCOPED_TRACE (::testing::Message() << "rate " << (int) rate);
        check (rate, frameRates[(std::size_t) rate].exactFps);
    }
}
} // namespace

TEST (CoreLtcSources, TheBackupInStepTakesOverAndGivesBackWithoutAJump)
{
    atEveryRate ([] (FrameRateIndex rate, double fps)
                 {
        const auto frame = 1.0 / fps;

        // In step, half a frame behind, half a frame ahead: the main gone from 2 s to 4 s.
        for (const auto framesApart : { 0.0, -0.5, 0.5 })
        {
            SCOPED_TRACE (::testing::Message() << framesApart << " frames apart");
            const auto main = ltc (rate, start * fps, seconds, 2.0, 4.0);
            const auto backup = ltc (rate, start * fps + framesApart, seconds);
            const auto played = play (main, backup, { true });

            EXPECT_TRUE (played.usedBackup());
            EXPECT_EQ (played.sources.back(), LtcSource::main) << "back on the main a second after it agrees";
            EXPECT_EQ (played.restarts, 1);
            EXPECT_EQ (played.locks, 1);
            EXPECT_EQ (played.stoppedBlocks, 0);
            EXPECT_LT (played.largestStepMs, 1.0) << "a frame is " << 1000.0 * frame << " ms";

            // Set to stay on the backup, it does.
            EXPECT_EQ (play (main, backup, { true, 2, false, false }).sources.back(), LtcSource::backup);
        } });
}

TEST (CoreLtcSources, ASourceElsewhereTakesOverOnlyAsAJumpWhereSet)
{
    atEveryRate ([] (FrameRateIndex rate, double fps)
                 {
        const auto main = ltc (rate, start * fps, seconds, 2.0, seconds);

        // A frame and a half, and a second, apart: the freewheel, then the outputs stop.
        for (const auto framesApart : { 1.5, fps })
        {
            SCOPED_TRACE (::testing::Message() << framesApart << " frames apart");
            const auto backup = ltc (rate, start * fps + framesApart, seconds);
            const auto stays = play (main, backup, { true });
            EXPECT_FALSE (stays.usedBackup());
            EXPECT_GT (stays.stoppedBlocks, 0);

            const auto jumps = play (main, backup, { true, 2, true, true });
            EXPECT_TRUE (jumps.usedBackup());
            EXPECT_EQ (jumps.restarts, 2);
            EXPECT_EQ (jumps.stoppedBlocks, 0);
        } });
}

TEST (CoreLtcSources, ANoisyMainThatMissesFewerFramesThanTheFailoverStaysInUse)
{
    atEveryRate ([] (FrameRateIndex rate, double fps)
                 {
        auto main = ltc (rate, start * fps, seconds);

        // Noise 17 dB under the LTC's peak all through.
        std::minstd_rand noise (7);
        std::uniform_real_distribution<float> within (-0.1f, 0.1f);

        for (auto& sample : main)
            sample += within (noise);

        // A frame lost every second once both hold their locks: a fifth of it gone from its
        // middle.
        for (auto second = 2.0; second < seconds; second += 1.0)
            std::fill_n (main.begin() + (std::ptrdiff_t) ((second + 0.4 / fps) * sampleRate), (std::size_t) (0.2 * sampleRate / fps), 0.0f);

        const auto played = play (main, ltc (rate, start * fps, seconds), { true });
        EXPECT_FALSE (played.usedBackup());
        EXPECT_EQ (played.restarts, 1);
        EXPECT_EQ (played.stoppedBlocks, 0); });
}

TEST (CoreLtcSources, BothLostFreewheelThenStopOrJam)
{
    atEveryRate ([] (FrameRateIndex rate, double fps)
                 {
        const auto main = ltc (rate, start * fps, seconds, 2.0, seconds);
        const auto backup = ltc (rate, start * fps, seconds, 2.0, seconds);

        EXPECT_GT (play (main, backup, { true }).stoppedBlocks, 0);
        EXPECT_EQ (play (main, backup, { true }, { 10, true }).stoppedBlocks, 0) << "Jam runs on"; });
}

TEST (CoreLtcSources, AMainBackElsewhereGetsNoReturnUntilItAgrees)
{
    atEveryRate ([] (FrameRateIndex rate, double fps)
                 {

        // The main gone from 2 s to 4 s, then back a second ahead of the backup.
        auto main = ltc (rate, start * fps, seconds, 2.0, 4.0);
        const auto ahead = ltc (rate, start * fps + fps, seconds);
        std::copy (ahead.begin() + (std::ptrdiff_t) (4.0 * sampleRate), ahead.end(), main.begin() + (std::ptrdiff_t) (4.0 * sampleRate));

        const auto played = play (main, ltc (rate, start * fps, seconds), { true });
        EXPECT_EQ (played.sources.back(), LtcSource::backup);
        EXPECT_EQ (played.restarts, 1);
        EXPECT_LT (played.largestStepMs, 1.0); });
}

// Backup LTC set on a mono input: the backup reads as no LTC, and the main feeds the outputs.
TEST (CoreLtcSources, WithoutASecondChannelTheMainFeedsTheOutputs)
{
    const auto main = ltc (1, start * 25.0, seconds, 2.0, seconds);
    const auto played = play (main, {}, { true });
    EXPECT_FALSE (played.usedBackup());
    EXPECT_EQ (played.restarts, 1);
    EXPECT_GT (played.stoppedBlocks, 0);
}

// The two times the backup settings name, held to their values: the main takes over again
// a second after it has agreed with the backup (not at once, not later), and the backup
// takes over once the main has missed the frames set (each frame more, a frame later).
TEST (CoreLtcSources, TheReturnWaitsASecondAndTheFailoverItsFrames)
{
    atEveryRate ([] (FrameRateIndex rate, double fps)
                 {
        const auto frame = 1.0 / fps;
        const auto blockSeconds = blockSize / sampleRate;
        const auto backup = ltc (rate, start * fps, seconds);

        // Seconds into the run at which the main first reads locked again after its cut,
        // and at which each source takes over.
        struct Times
        {
            std::optional<double> mainLockedAgain, backupInUse, mainInUseAgain;
        };

        const auto run = [&] (const std::vector<float>& main, int failoverFrames)
        {
            LtcSources sources (sampleRate);
            Times times;
            auto mainLost = false;

            for (std::size_t done = 0; done + blockSize <= main.size(); done += blockSize)
            {
                const auto at = (double) done / sampleRate;
                const std::array channels { main.data() + done, backup.data() + done };

                for (int read = 0; read < (int) blockSize;)
                    read += sources.readPart ({ channels.data(), 2 }, read, (int) blockSize - read, {}, { true, failoverFrames, false, true }).numSamples;

                const auto mainPlays = sources.mainRead().host.playing;
                mainLost = mainLost || (! mainPlays && at >= 2.0);

                if (mainLost && mainPlays && ! times.mainLockedAgain.has_value())
                    times.mainLockedAgain = at;

                if (sources.sourceInUse() == LtcSource::backup && ! times.backupInUse.has_value())
                    times.backupInUse = at;

                if (times.backupInUse.has_value() && sources.sourceInUse() == LtcSource::main && ! times.mainInUseAgain.has_value())
                    times.mainInUseAgain = at;
            }

            return times;
        };

        const auto cut = run (ltc (rate, start * fps, seconds, 2.0, 4.0), 2);
        ASSERT_TRUE (cut.mainLockedAgain.has_value());
        ASSERT_TRUE (cut.mainInUseAgain.has_value());
        EXPECT_NEAR (*cut.mainInUseAgain - *cut.mainLockedAgain, 1.0, 2.0 * blockSeconds);

        // Ten frames to miss take eight frames longer than two.
        const auto lateFailover = run (ltc (rate, start * fps, seconds, 2.0, 4.0), 10);
        ASSERT_TRUE (cut.backupInUse.has_value());
        ASSERT_TRUE (lateFailover.backupInUse.has_value());
        EXPECT_NEAR (*lateFailover.backupInUse - *cut.backupInUse, 8.0 * frame, frame / 2.0 + blockSeconds); });
}
