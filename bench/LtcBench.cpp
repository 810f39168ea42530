// One second of LTC at 48000 Hz and 25 fps, in 512-sample blocks: this encoder, without and
// with user bits, with square edges and with SMPTE's rise time, against libltc's (with and
// without its rise-time filter) and against copying the same number of floats from a table,
// the memory-bound limit of any encoder that writes floats.
#include "core/engine/ReaderEngine.h"
#include "core/ltc/LtcEncoder.h"
#include "core/ltc/LtcLock.h"
#include "core/ltc/LtcReader.h"

#include <benchmark/benchmark.h>
#include <ltc.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr int sampleRate = 48000;
constexpr int blockSize = 512;

void reportPerSample (benchmark::State& state)
{
    state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * sampleRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** LTC at 25 fps and 48000 Hz starting, as the first block of a run has it. */
mirelka::LtcBlock startingLtc()
{
    mirelka::LtcBlock info;
    info.outputsRun = true;
    info.ltcenabled = true;
    info.setRate (mirelka::FrameRateChoice::of (1));
    info.sampleRate = sampleRate;
    info.restart = true;
    return info;
}

void LtcRenderOneSecond (benchmark::State& state)
{
    mirelka::LtcEncoder encoder;
    std::vector<float> block (blockSize);
    auto info = startingLtc();

    if (state.range (0) != 0)
        info.userBits = *mirelka::readUserBits ("2026-12-13 +01:00").bits;

    info.signal.smpteRiseTime = state.range (1) != 0;

    encoder.renderLtc (block.data(), blockSize, info); // start the stream
    info.restart = false;

    for (auto _ : state)
    {
        for (int done = 0; done < sampleRate; done += blockSize)
        {
            encoder.renderLtc (block.data(), std::min (blockSize, sampleRate - done), info);
            benchmark::DoNotOptimize (block.data());
        }

        benchmark::ClobberMemory();
    }

    reportPerSample (state);
}

void libltcOneSecond (benchmark::State& state, bool squareWave)
{
    auto* encoder = ltc_encoder_create (sampleRate, 25.0, LTC_TV_625_50, 0);

    if (squareWave)
        ltc_encoder_set_filter (encoder, 0.0);

    SMPTETimecode start {};
    ltc_encoder_set_timecode (encoder, &start);
    std::vector<ltcsnd_sample_t> out (sampleRate + 4096);

    for (auto _ : state)
    {
        std::size_t written = 0;

        while (written < (std::size_t) sampleRate)
        {
            ltc_encoder_encode_frame (encoder);
            ltcsnd_sample_t* frame = nullptr;
            const auto count = ltc_encoder_get_bufferptr (encoder, &frame, 1);
            std::copy_n (frame, count, out.data() + written);
            written += (std::size_t) count;
            ltc_encoder_inc_timecode (encoder);
        }

        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }

    ltc_encoder_free (encoder);
    reportPerSample (state);
}

void LibltcDefaultOneSecond (benchmark::State& state) { libltcOneSecond (state, false); }
void LibltcSquareWaveOneSecond (benchmark::State& state) { libltcOneSecond (state, true); }

void CopyFloatsOneSecond (benchmark::State& state)
{
    const std::vector<float> table (sampleRate, 0.7f);
    std::vector<float> block (blockSize);

    for (auto _ : state)
    {
        for (int done = 0; done < sampleRate; done += blockSize)
        {
            const auto count = std::min (blockSize, sampleRate - done);
            std::copy_n (table.data() + done, count, block.data());
            benchmark::DoNotOptimize (block.data());
        }

        benchmark::ClobberMemory();
    }

    reportPerSample (state);
}

/** One second of this encoder's LTC at 48000 Hz and 25 fps, with SMPTE's edges at -20 dBFS:
    the input both readers read.
*/
const std::vector<float>& oneSecondToRead()
{
    static const auto samples = []
    {
        mirelka::LtcEncoder encoder;
        auto info = startingLtc();
        info.positionInFrames = 90000;
        info.currentFrame = 90000;
        info.signal = { -20.0, true };
        std::vector<float> out (sampleRate);
        encoder.renderLtc (out.data(), sampleRate, info);
        return out;
    }();

    return samples;
}

/** The project's reader and lock on the second, in 512-sample blocks, as the reader plug-in
    takes them.
*/
void LtcReadOneSecond (benchmark::State& state)
{
    const auto& input = oneSecondToRead();
    mirelka::LtcReader reader (sampleRate);
    mirelka::LtcLock lock (sampleRate);
    int frames = 0;

    for (auto _ : state)
    {
        for (int done = 0; done < sampleRate; done += blockSize)
        {
            const auto count = std::min (blockSize, sampleRate - done);

            for (int read = 0; read < count;)
            {
                read += reader.read (input.data() + done + read, count - read);

                if (reader.frame().has_value())
                    frames += lock.frameRead (*reader.frame()) == mirelka::LtcLock::Change::none ? 0 : 1;
            }
        }
    }

    benchmark::DoNotOptimize (frames);
    reportPerSample (state);
}

/** The reader's engine on the second, in 512-sample blocks with MTC and Art-Net on, reading
    the main alone or a backup as well (the same LTC on the second channel): what the
    second decoder and lock cost.
*/
void ReaderEngineOneSecond (benchmark::State& state)
{
    const auto& input = oneSecondToRead();
    mirelka::ReaderEngineSettings settings;
    settings.clockOutputsOn = settings.mtcOn = true;
    settings.backup.on = state.range (0) != 0;
    mirelka::ReaderEngine engine;
    int frames = 0;

    for (auto _ : state)
    {
        for (int done = 0; done < sampleRate; done += blockSize)
        {
            const auto count = std::min (blockSize, sampleRate - done);
            const auto* samples = input.data() + done;
            engine.decide ({ samples, count, (double) sampleRate, true, nullptr, samples }, settings, [&frames] (const mirelka::ReaderPart& part)
                           { frames += part.decisions.frame; });
        }
    }

    benchmark::DoNotOptimize (frames);
    reportPerSample (state);
}

/** libltc's decoder on the same second, fed the same blocks. */
void LibltcReadOneSecond (benchmark::State& state)
{
    auto input = oneSecondToRead();
    const std::unique_ptr<LTCDecoder, decltype (&ltc_decoder_free)> decoder (ltc_decoder_create (sampleRate / 25, 8), &ltc_decoder_free);
    ltc_off_t position = 0;
    int frames = 0;

    for (auto _ : state)
    {
        for (int done = 0; done < sampleRate; done += blockSize)
        {
            const auto count = std::min (blockSize, sampleRate - done);
            ltc_decoder_write_float (decoder.get(), input.data() + done, (std::size_t) count, position);
            position += count;
            LTCFrameExt frame {};

            while (ltc_decoder_read (decoder.get(), &frame) > 0)
                ++frames;
        }
    }

    benchmark::DoNotOptimize (frames);
    reportPerSample (state);
}
} // namespace

BENCHMARK (LtcReadOneSecond);
BENCHMARK (LibltcReadOneSecond);
BENCHMARK (ReaderEngineOneSecond)->ArgName ("backup")->Arg (0)->Arg (1);
BENCHMARK (LtcRenderOneSecond)->ArgNames ({ "userBits", "smpteEdges" })->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 0, 1 });
BENCHMARK (LibltcDefaultOneSecond);
BENCHMARK (LibltcSquareWaveOneSecond);
BENCHMARK (CopyFloatsOneSecond);
