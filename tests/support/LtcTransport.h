#pragma once

#include "LtcDecoder.h"
#include "core/ltc/LtcEncoder.h"
#include "core/timecode/Saturating.h"

#include <algorithm>
#include <vector>

namespace mirelka
{

/** Plays a transport into an encoder as the audio callback does: the position moves on by
    the block's length, and only the first block restarts the stream. Positions are kept in
    frames, so that a test can start exactly on or inside a frame.
*/
struct Transport
{
    double sampleRate = 48000.0;
    FrameRateIndex fps = 1;
    double startFrames = 0; ///< real frames since 00:00:00:00 (before drop-frame numbering)
    int blockSize = 512;
    int channels = 1;
    UserBits userBits {};
    LtcSignal signal {};

    double samplesPerFrame() const { return sampleRate / frameRates[(std::size_t) fps].exactFps; }

    LtcBlock blockAt (std::size_t sampleIndex, bool restart) const
    {
        LtcBlock block;
        block.outputsRun = true;
        block.ltcenabled = true;
        block.setRate (FrameRateChoice::of (fps));
        block.sampleRate = sampleRate;
        block.positionInFrames = startFrames + (double) sampleIndex / samplesPerFrame();
        const auto frameCount = Saturating::floorToInt (block.positionInFrames); // NaN for a bad sample rate
        block.currentFrame = fps == 2 ? toDropFrameLabel (frameCount) : frameCount;
        block.restart = restart;
        block.userBits = userBits;
        block.signal = signal;
        return block;
    }

    std::vector<float> render (LtcEncoder& encoder, std::size_t numSamples) const
    {
        std::vector<float> out (numSamples, 0.0f);

        for (std::size_t done = 0; done < numSamples; done += (std::size_t) blockSize)
        {
            const auto count = std::min ((std::size_t) blockSize, numSamples - done);
            encoder.renderLtc (out.data() + done, (int) count, blockAt (done, done == 0));
        }

        return out;
    }

    std::vector<float> render (std::size_t numSamples) const
    {
        LtcEncoder encoder;
        return render (encoder, numSamples);
    }

    std::vector<DecodedLtcFrame> decode (const std::vector<float>& samples) const
    {
        return LtcDecoder (samplesPerFrame()).decode (samples.data(), samples.size());
    }
};

} // namespace mirelka
