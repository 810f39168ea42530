#pragma once

#include <ltc.h>

#include <algorithm>
#include <memory>
#include <vector>

/** One frame as libltc reads it, with where it began in the samples. */
struct LibltcFrame
{
    LTCFrameExt frame {};
    SMPTETimecode time {}; ///< read with the flags given
};

/** Reads LTC with libltc, as a receiver at the other end of the cable would: fed a frame's
    length at a time, as its queue holds only so many frames.
*/
inline std::vector<LibltcFrame> readWithLibltc (const std::vector<float>& samples, int samplesPerFrame, int flags = 0)
{
    const std::unique_ptr<LTCDecoder, decltype (&ltc_decoder_free)> decoder (ltc_decoder_create (samplesPerFrame, 8), &ltc_decoder_free);
    auto writable = samples; // libltc takes a pointer to non-const samples
    std::vector<LibltcFrame> frames;

    for (std::size_t at = 0; at < writable.size(); at += (std::size_t) samplesPerFrame)
    {
        ltc_decoder_write_float (decoder.get(), writable.data() + at, std::min<std::size_t> ((std::size_t) samplesPerFrame, writable.size() - at), (ltc_off_t) at);
        LibltcFrame read;

        while (ltc_decoder_read (decoder.get(), &read.frame) > 0)
        {
            ltc_frame_to_time (&read.time, &read.frame.ltc, flags);
            frames.push_back (read);
        }
    }

    return frames;
}
