// The LTC output read by an independent, widely used decoder (libltc), as a reader on the
// other end of the cable would; and the LTC that libltc makes, read by the project's reader.
#include "core/ltc/LtcEncoder.h"
#include "support/LibltcReader.h"
#include "support/LtcReading.h"
#include "support/TimecodeText.h"

#include <gtest/gtest.h>
#include <ltc.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using namespace mirelka;

TEST (CoreLtcReference, LibltcReadsEveryFrame)
{
    struct Case
    {
        double sampleRate;
        FrameRateIndex fps;
        int firstCount; ///< real frames since zero
    };

    const Case cases[] = { { 48000.0, 1, 90000 }, { 44100.0, 2, 17970 }, { 48000.0, 0, 0 }, { 96000.0, 5, 500 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.sampleRate << " Hz, rate " << c.fps);
        const auto& rate = frameRates[(std::size_t) c.fps];
        const auto spf = c.sampleRate / rate.exactFps;

        LtcBlock block;
        block.outputsRun = true;
        block.ltcenabled = true;
        block.setRate (FrameRateChoice::of (c.fps));
        block.sampleRate = c.sampleRate;
        block.positionInFrames = c.firstCount;
        block.currentFrame = rate.dropFrame ? toDropFrameLabel (c.firstCount) : c.firstCount;
        block.restart = true;

        LtcEncoder encoder;
        std::vector<float> out ((std::size_t) (spf * 50.5), 0.0f);
        encoder.renderLtc (out.data(), (int) out.size(), block);

        const auto read = readWithLibltc (out, (int) std::lround (spf));
        auto expected = block.currentFrame;

        for (const auto& [frame, time] : read)
        {
            const auto want = labelToTimecode (expected, c.fps);
            EXPECT_EQ (timecodeText (time.hours, time.mins, time.secs, time.frame), timecodeText (want));
            EXPECT_EQ (frame.ltc.dfbit != 0, rate.dropFrame);
            EXPECT_EQ (frame.reverse, 0);
            expected = advanceLabel (expected, rate.dropFrame);
        }

        // The decoder needs a frame or two to lock to the bit clock.
        EXPECT_GE (read.size(), 47u);
    }
}

// The reader on libltc's LTC, with libltc's filtered edges: every rate libltc makes, at -40,
// -20 and 0 dBFS, at 90, 100 and 110 % speed, forward and backward.
TEST (CoreLtcReference, TheReaderReadsLibltcsLtc)
{
    struct Case
    {
        double fps;
        LTC_TV_STANDARD standard;
        bool dropFrame;
    };

    const Case cases[] = {
        { 24.0, LTC_TV_FILM_24, false },
        { 25.0, LTC_TV_625_50, false },
        { 30000.0 / 1001.0, LTC_TV_525_60, true },
        { 30.0, LTC_TV_1125_60, false },
        { 24000.0 / 1001.0, LTC_TV_FILM_24, false },
    };

    constexpr auto readRate = 48000.0;

    for (const auto& c : cases)
    {
        for (const auto speed : { 0.9, 1.0, 1.1 })
        {
            // Two seconds from 01:00:00:00, made at a sample rate that plays at this speed.
            const std::unique_ptr<LTCEncoder, decltype (&ltc_encoder_free)> encoder (ltc_encoder_create (readRate / speed, c.fps, c.standard, 0), &ltc_encoder_free);
            SMPTETimecode start {};
            start.hours = 1;
            ltc_encoder_set_timecode (encoder.get(), &start);
            std::vector<float> rendered;
            std::vector<std::string> labels;

            while (rendered.size() < (std::size_t) (2.0 * readRate))
            {
                SMPTETimecode time {};
                ltc_encoder_get_timecode (encoder.get(), &time);
                labels.push_back (timecodeText (time.hours, time.mins, time.secs, time.frame));
                ltc_encoder_encode_frame (encoder.get());
                ltcsnd_sample_t* samples = nullptr;
                const auto count = ltc_encoder_get_bufferptr (encoder.get(), &samples, 1);

                for (int i = 0; i < count; ++i)
                    rendered.push_back (((float) samples[i] - 128.0f) / 127.0f);

                ltc_encoder_inc_timecode (encoder.get());
            }

            const auto peak = std::abs (*std::max_element (rendered.begin(), rendered.end(), [] (float a, float b)
                                                           { return std::abs (a) < std::abs (b); }));

            for (const auto dbfs : { -40.0, -20.0, 0.0 })
            {
                for (const auto backward : { false, true })
                {
                    SCOPED_TRACE (::testing::Message() << c.fps << " fps, speed " << speed << ", " << dbfs << " dBFS, backward " << backward);
                    auto input = rendered;

                    for (auto& sample : input)
                        sample *= (float) (std::pow (10.0, dbfs / 20.0) / peak);

                    if (backward)
                        std::reverse (input.begin(), input.end());

                    auto played = labels;

                    if (backward)
                        std::reverse (played.begin(), played.end());

                    const auto frames = readLtcFrames (input, readRate);
                    ASSERT_GE (frames.size() + 1, played.size());
                    auto expected = played.begin();

                    // The first frame read may be the second one played.
                    if (timecodeText (frames.front().time) != *expected)
                        ++expected;

                    for (const auto& frame : frames)
                    {
                        EXPECT_EQ (timecodeText (frame.time), *expected++);
                        EXPECT_EQ (frame.dropFrame, c.dropFrame);
                        EXPECT_EQ (frame.backward, backward);
                    }
                }
            }
        }
    }
}
