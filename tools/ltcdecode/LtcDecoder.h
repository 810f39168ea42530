#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirelka
{

/** One LTC frame read back from audio. */
struct DecodedLtcFrame
{
    std::size_t startSample = 0; ///< where the frame's first bit begins
    int hours = 0, minutes = 0, seconds = 0, frames = 0;
    bool dropFrame = false;
    bool colourFrame = false;
    std::array<std::uint8_t, 80> bits {}; ///< the frame's bits, bit 0 first
    int syncWordEdge = 0; ///< the level its sync word starts with: +1 high, -1 low

    /** Binary group n (1 to 8) of the user bits. */
    int userGroup (int n) const { return bits[(std::size_t) (8 * n - 4)] | bits[(std::size_t) (8 * n - 3)] << 1 | bits[(std::size_t) (8 * n - 2)] << 2 | bits[(std::size_t) (8 * n - 1)] << 3; }
};

/** Reads SMPTE linear timecode back from samples: finds the bit cells from the level
    transitions, reads 80-bit frames ending in the sync word with an even count of zeros (as
    the polarity correction bit makes it), and decodes their fields.

    Knows nothing of how the signal was made, beyond its nominal half-bit length.
*/
class LtcDecoder final
{
public:
    /** samplesPerFrame is the nominal frame length (sample rate / frames per second). */
    explicit LtcDecoder (double samplesPerFrame);

    /** Decodes every whole frame in the samples, in order. Silence (exact zeros) between
        frames is allowed; a level starting after silence counts as a transition.
    */
    std::vector<DecodedLtcFrame> decode (const float* samples, std::size_t numSamples) const;

private:
    double halfBitSamples;
};

} // namespace mirelka
