// Hours of input that is no LTC, of every kind a line may carry instead of it, through the
// reader's decoder and its lock: not one frame read, never a lock. The decoder reads an
// hour of audio in about a second, so that a false frame once an hour would show; under
// the sanitizers, which run the same code many times slower, a minute of each kind.
#include "core/engine/LtcInput.h"
#include "core/ltc/LtcReader.h"
#include "support/LtcInputParts.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace mirelka;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double twoPi = 2.0 * 3.141592653589793;

#ifdef MIRELKA_SANITIZED
constexpr double secondsOfEachKind = 60.0;
#else
constexpr double secondsOfEachKind = 3600.0;
#endif

/** Makes the next samples of a kind of input, block after block. */
using Source = std::function<void (float* samples, int count)>;

double amplitudeOf (double dbfs) { return std::pow (10.0, dbfs / 20.0); }

Source whiteNoise (unsigned seed, double dbfs)
{
    return [random = std::minstd_rand (seed), noise = std::uniform_real_distribution<float> (-1.0f, 1.0f), gain = (float) amplitudeOf (dbfs)] (float* samples, int count) mutable
    {
        for (int i = 0; i < count; ++i)
            samples[i] = gain * noise (random);
    };
}

/** Pink noise: white noise through Paul Kellet's economy filter, its peak near the level. */
Source pinkNoise (unsigned seed, double dbfs)
{
    return [white = whiteNoise (seed, dbfs), state = std::array<double, 3> {}] (float* samples, int count) mutable
    {
        white (samples, count);

        for (int i = 0; i < count; ++i)
        {
            state[0] = 0.99765 * state[0] + samples[i] * 0.0990460;
            state[1] = 0.96300 * state[1] + samples[i] * 0.2965164;
            state[2] = 0.57000 * state[2] + samples[i] * 1.0526913;
            samples[i] = (float) (0.25 * (state[0] + state[1] + state[2] + samples[i] * 0.1848));
        }
    };
}

/** 50 Hz hum at -10 dBFS with white noise at -30 dBFS under it. */
Source humWithNoise (unsigned seed)
{
    return [noise = whiteNoise (seed, -30.0), done = 0.0] (float* samples, int count) mutable
    {
        noise (samples, count);

        for (int i = 0; i < count; ++i, ++done)
            samples[i] += (float) (amplitudeOf (-10.0) * std::sin (twoPi * 50.0 * done / sampleRate));
    };
}

/** A tone at -6 dBFS sweeping from 100 Hz to 10 kHz in ten seconds, again and again. */
Source toneSweep()
{
    // Each sample's frequency is the last one's times a constant: a hundred times higher
    // after ten seconds, where it starts again at 100 Hz.
    const auto growth = std::pow (100.0, 1.0 / (10.0 * sampleRate));
    return [growth, phase = 0.0, hz = 100.0, done = 0L] (float* samples, int count) mutable
    {
        for (int i = 0; i < count; ++i, ++done)
        {
            hz = done % (long) (10.0 * sampleRate) == 0 ? 100.0 : hz * growth;
            phase = std::fmod (phase + twoPi * hz / sampleRate, twoPi);
            samples[i] = (float) (amplitudeOf (-6.0) * std::sin (phase));
        }
    };
}

/** Random bits at 25 fps LTC's bit rate, biphase-mark coded at -6 dBFS as LTC is, without
    ever the sync word forward or backward: a bit that would complete one is turned over.
*/
Source biphaseBitsWithoutASyncWord (unsigned seed)
{
    constexpr std::uint16_t syncForward = 0b0011111111111101, syncBackward = 0b1011111111111100;
    return [random = std::minstd_rand (seed), lastBits = (std::uint16_t) 0, level = (float) amplitudeOf (-6.0), done = 0.0, bitEndsAt = 0.0, half = 0] (float* samples, int count) mutable
    {
        constexpr auto samplesPerBit = sampleRate / 2000.0;

        for (int i = 0; i < count; ++i, ++done)
        {
            if (done >= bitEndsAt)
            {
                auto bit = (int) (random() & 1u);
                auto next = (std::uint16_t) ((lastBits << 1) | bit);

                if (next == syncForward || next == syncBackward)
                {
                    bit ^= 1;
                    next ^= 1;
                }

                lastBits = next;
                level = -level; // every bit starts with a transition
                half = bit;
                bitEndsAt += samplesPerBit;
            }
            else if (half == 1 && done >= bitEndsAt - samplesPerBit / 2.0)
            {
                level = -level; // a one turns again in its middle
                half = 0;
            }

            samples[i] = level;
        }
    };
}

/** A chord whose notes change four times a second, with a beat and noise under it. */
Source musicLike (unsigned seed)
{
    std::array<double, 12> semitones {};

    for (std::size_t step = 0; step < semitones.size(); ++step)
        semitones[step] = std::pow (2.0, (double) step / 12.0);

    return [noise = whiteNoise (seed, -12.0), semitones, done = 0.0] (float* samples, int count) mutable
    {
        noise (samples, count);

        for (int i = 0; i < count; ++i, ++done)
        {
            const auto t = done / sampleRate;
            const auto note = 220.0 * semitones[(std::size_t) ((long) (t * 4.0) % 12)];
            samples[i] += (float) (0.3 * std::sin (twoPi * note * t) + 0.2 * std::sin (twoPi * 1.5 * note * t) * (0.5 + 0.5 * std::sin (twoPi * 2.0 * t)) + 0.1 * std::sin (twoPi * 2.0 * note * t));
        }
    };
}

/** A square wave at -6 dBFS, at one of the frequencies LTC's cells make. */
Source squareWave (double hz)
{
    return [hz, done = 0.0] (float* samples, int count) mutable
    {
        for (int i = 0; i < count; ++i, ++done)
            samples[i] = (float) (std::fmod (done * hz / sampleRate, 1.0) < 0.5 ? amplitudeOf (-6.0) : -amplitudeOf (-6.0));
    };
}

/** What the decoder and the lock made of some seconds of a source. */
struct Read
{
    long frames = 0;
    long lockedBlocks = 0;
};

Read readThrough (Source source, double seconds)
{
    LtcReader reader (sampleRate);
    LtcInput input (sampleRate, 0);
    std::vector<float> block (blockSize);
    Read read;

    for (auto left = (long) (seconds * sampleRate); left > 0; left -= blockSize)
    {
        source (block.data(), blockSize);

        for (int done = 0; done < blockSize;)
        {
            done += reader.read (block.data() + done, blockSize - done);
            read.frames += reader.frame().has_value() ? 1 : 0;
        }

        auto locked = false;
        followBlock (input, block.data(), blockSize, {}, [&locked] (int, const FollowedBlock& followed)
                     { locked = locked || followed.state != ReadingState::noLtc; });
        read.lockedBlocks += locked ? 1 : 0;
    }

    return read;
}
} // namespace

TEST (CoreLtcFalseFrames, HoursOfEveryKindOfNonLtcGiveNoFrameAndNoLock)
{
    struct Kind
    {
        const char* name;
        std::vector<Source> sources; ///< seeds or variants, sharing the kind's time
    };

    const Kind kinds[] = {
        { "white noise at -40, -20 and -6 dBFS", { whiteNoise (1, -40.0), whiteNoise (2, -20.0), whiteNoise (3, -6.0) } },
        { "pink noise at -20, -6 and 0 dBFS", { pinkNoise (4, -20.0), pinkNoise (5, -6.0), pinkNoise (6, 0.0) } },
        { "hum with noise", { humWithNoise (7), humWithNoise (8) } },
        { "a tone sweep", { toneSweep() } },
        { "biphase-mark bits without a sync word", { biphaseBitsWithoutASyncWord (9), biphaseBitsWithoutASyncWord (10), biphaseBitsWithoutASyncWord (11) } },
        { "music-like sound", { musicLike (12), musicLike (13) } },
        { "square waves at 1, 2 and 2.4 kHz", { squareWave (1000.0), squareWave (2000.0), squareWave (2400.0) } },
    };

    const auto started = std::chrono::steady_clock::now();
    auto hoursRead = 0.0;

    for (const auto& kind : kinds)
    {
        for (std::size_t variant = 0; variant < kind.sources.size(); ++variant)
        {
            const auto seconds = secondsOfEachKind / (double) kind.sources.size();
            const auto read = readThrough (kind.sources[variant], seconds);
            EXPECT_EQ (read.frames, 0) << kind.name << ", variant " << variant;
            EXPECT_EQ (read.lockedBlocks, 0) << kind.name << ", variant " << variant;
            hoursRead += seconds / 3600.0;
        }
    }

    const auto took = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    std::printf ("%.2f hours of input that is no LTC read in %.1f s: %.2f hours a second\n", hoursRead, took, hoursRead / took);
}
