#pragma once

#include "core/ltc/LtcReader.h"

#include <algorithm>
#include <vector>

/** Every frame the reader reads from the samples, fed to it in blocks as a host does. */
inline std::vector<mirelka::LtcFrameRead> readLtcFrames (const std::vector<float>& samples, double sampleRate, int blockSize = 512)
{
    mirelka::LtcReader reader (sampleRate);
    std::vector<mirelka::LtcFrameRead> frames;

    for (std::size_t done = 0; done < samples.size(); done += (std::size_t) blockSize)
    {
        const auto count = (int) std::min ((std::size_t) blockSize, samples.size() - done);

        for (int read = 0; read < count;)
        {
            read += reader.read (samples.data() + done + (std::size_t) read, count - read);

            if (reader.frame().has_value())
                frames.push_back (*reader.frame());
        }
    }

    return frames;
}
