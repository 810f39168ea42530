// The LTC output read by an independent, widely used decoder (libltc), as a reader on the
// other end of the cable would.
#include "core/LtcEncoder.h"
#include "support/TimecodeText.h"

#include <gtest/gtest.h>
#include <ltc.h>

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

        const std::unique_ptr<LTCDecoder, decltype (&ltc_decoder_free)> decoder (ltc_decoder_create ((int) std::lround (spf), 64), &ltc_decoder_free);
        ltc_decoder_write_float (decoder.get(), out.data(), out.size(), 0);

        auto expected = block.currentFrame;
        int decoded = 0;
        LTCFrameExt frame {};

        while (ltc_decoder_read (decoder.get(), &frame) > 0)
        {
            SMPTETimecode time {};
            ltc_frame_to_time (&time, &frame.ltc, 0);
            const auto want = labelToTimecode (expected, c.fps);

            EXPECT_EQ (timecodeText (time.hours, time.mins, time.secs, time.frame), timecodeText (want));
            EXPECT_EQ (frame.ltc.dfbit != 0, rate.dropFrame);
            EXPECT_EQ (frame.reverse, 0);
            expected = advanceLabel (expected, rate.dropFrame);
            ++decoded;
        }

        // The decoder needs a frame or two to lock to the bit clock.
        EXPECT_GE (decoded, 47);
    }
}
