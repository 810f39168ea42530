#pragma once

#include "LtcFrameBits.h"
#include "LtcSignal.h"

#include <array>
#include <cstdint>

namespace mirelka
{

/** The samples of one level and its edges, as the LTC encoder prepared them. */
struct LtcLevelSamples
{
    float high = 0; ///< a set half-bit's level
    const float* risingEdge = nullptr; ///< a rising edge from its sample -maxHalfWidth on
    int halfWidth = 0; ///< samples each side of an edge that it ramps; 0 for square edges
};

/** Writes LTC as a timeline moves at a pace other than its nominal one: each sample takes
    the half-bit that the timeline's place in its frame falls in, so that a frame lasts its
    nominal samples divided by the pace, the rest of a frame stretches where the pace
    changes within it, and a timeline that moves backward reads as LTC played backward (the
    bits of each frame in reverse order, the labels descending).

    Its place follows the host's position block by block, steered onto it rather than set,
    so that the host's rounding of its positions to whole samples moves an edge by a sample
    or two at most, at any block size. Every frame begins with the same level, as the polarity correction
    bit makes it, so any frame can follow any other in either direction.
*/
class TimelineLtcWriter final
{
public:
    /** A pace this slow or slower writes nothing: each frame would last twenty times its
        length or more, a held timeline as far as a reader can tell.
    */
    static constexpr double slowestPace = 0.05;

    /** Half-bits shorter than this many samples cannot be told apart: a pace that fast
        writes nothing until it slows again, and then starts on the timeline's next frame.
    */
    static constexpr double shortestHalfBitSamples = 2.0;

    /** How long the place takes to meet the host's position where it is off by no more
        than the host's rounding to whole samples; further off, it takes a frame.
    */
    static constexpr double steeringSeconds = 0.1;

    /** Whether a pace can be written at a rate and sample rate. */
    static bool canWrite (double pace, double frameRate, double sampleRate) noexcept;

    /** How a block's stream begins. */
    enum class Entry
    {
        carryOn, ///< from where the writer stands; a fresh start where it stands nowhere
        fresh, ///< at the timeline's next frame, at once within a sample of its start
        takeOver ///< at once from where the timeline stands, where other LTC stood until now
    };

    /** Writes a block into a channel whose first sample stands at positionInFrames (real
        frames) and whose timeline moves framesPerSample a sample, each frame with its label
        (drop-frame numbered with the format's flag). A stream carried on that strays half a
        frame from the timeline starts afresh. [audio thread]
    */
    void write (float* channel, int numSamples, double positionInFrames, double framesPerSample, double sampleRate, Entry entry, const LtcFrameFormat& format, const LtcLevelSamples& levels) noexcept;

    /** Forgets the stream: the next write carried on is a fresh start. */
    void stop() noexcept { running = false; }

private:
    /** The levels of each half-bit of a real frame (frames since 00:00:00:00). */
    void buildLevels (std::int64_t realFrame, const LtcFrameFormat& format) noexcept;
    /** The level at a place in the built frame (half-bits since its start), its edges
        ramped as the levels say, for a timeline that moves halfBitsPerSample a sample.
    */
    float sampleAt (double phase, bool forward, double halfBitsPerSample, const LtcLevelSamples& levels) const noexcept;

    bool running = false;
    bool waitingForFrame = false; ///< silent until the timeline enters another frame than waitFrame
    std::int64_t waitFrame = 0;
    double place = 0; ///< real frames, at the next sample to write

    std::int64_t builtFrame = -1;
    bool built = false;
    std::array<std::int8_t, 160> halfBitLevels {};
};

} // namespace mirelka
