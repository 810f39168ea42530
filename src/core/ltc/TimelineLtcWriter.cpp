#include "TimelineLtcWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirelka
{
namespace
{
constexpr int halfBitsPerFrame = 160;

/** The frame a place lies in: forward, a frame is entered at its start; backward, at its end. */
double frameOf (double place, bool forward) noexcept
{
    return forward ? std::floor (place) : std::ceil (place) - 1.0;
}
} // namespace

bool TimelineLtcWriter::canWrite (double pace, double frameRate, double sampleRate) noexcept
{
    const auto halfBitsPerSample = std::abs (pace) * frameRate * halfBitsPerFrame / sampleRate;
    return std::abs (pace) > slowestPace && halfBitsPerSample <= 1.0 / shortestHalfBitSamples;
}

void TimelineLtcWriter::write (float* channel, int numSamples, double positionInFrames, double framesPerSample, double sampleRate, Entry entry, const LtcFrameFormat& format, const LtcLevelSamples& levels) noexcept
{
    const auto forward = framesPerSample > 0.0;

    // Places this far from zero have no fraction left to write a frame's bits with.
    if (! (std::abs (positionInFrames) < 1.0e12) || ! (framesPerSample != 0.0) || ! (sampleRate > 0.0) || numSamples <= 0)
    {
        running = false;
        return;
    }

    auto step = framesPerSample;
    const auto error = positionInFrames - place;

    if (entry != Entry::carryOn || ! running || ! (std::abs (error) < 0.5))
    {
        // A fresh frame begins at once where the timeline stands within a sample past where
        // it enters it; otherwise the rest of it stays silent and the stream starts with the next.
        place = positionInFrames;
        const auto frame = frameOf (place, forward);
        const auto travelledInFrame = forward ? place - frame : frame + 1.0 - place;
        waitingForFrame = entry != Entry::takeOver && ! (travelledInFrame < std::abs (step) * (1.0 + 1.0e-6));
        waitFrame = (std::int64_t) frame;
        running = true;
    }
    else
    {
        // The host's positions are whole samples: the place is steered onto them, a part of
        // the way each block, never turned round nor more than halved or doubled in pace. A
        // place more than a couple of samples off (the pace changed) is met within a frame.
        const auto samplesOff = std::abs (error / step);
        const auto catchUpSamples = samplesOff > 2.0 ? 1.0 / std::abs (step) : steeringSeconds * sampleRate;
        const auto gain = std::min (1.0, numSamples / catchUpSamples);
        step = std::clamp (step + error * gain / numSamples, std::min (0.5 * step, 1.5 * step), std::max (0.5 * step, 1.5 * step));
    }

    const auto halfBitsPerSample = std::abs (step) * halfBitsPerFrame;

    for (int sample = 0; sample < numSamples; ++sample, place += step)
    {
        const auto frame = frameOf (place, forward);

        if (waitingForFrame)
        {
            if ((std::int64_t) frame == waitFrame)
                continue;

            waitingForFrame = false;
        }

        if (! built || (std::int64_t) frame != builtFrame)
            buildLevels ((std::int64_t) frame, format);

        channel[sample] = sampleAt ((place - frame) * halfBitsPerFrame, forward, halfBitsPerSample, levels);
    }
}

void TimelineLtcWriter::buildLevels (std::int64_t realFrame, const LtcFrameFormat& format) noexcept
{
    builtFrame = realFrame;
    built = true;

    // Frames before zero go out as 00:00:00:00, as every output sends them.
    const auto frames = (int) std::clamp (realFrame, (std::int64_t) 0, (std::int64_t) std::numeric_limits<int>::max());
    const auto label = format.dropFrameFlag ? toDropFrameLabel (frames) : frames;

    std::array<int, 80> bits {};
    writeLtcSyncWord (bits);
    writeLtcFrameBits (bits, labelToTimecode (label, format.fps), format);

    // Bi-phase mark: the level inverts at every bit's start, and in the middle of a 1.
    std::int8_t level = -1;

    for (std::size_t bit = 0; bit < bits.size(); ++bit)
    {
        level = (std::int8_t) -level;
        halfBitLevels[2 * bit] = level;

        if (bits[bit] != 0)
            level = (std::int8_t) -level;

        halfBitLevels[2 * bit + 1] = level;
    }
}

float TimelineLtcWriter::sampleAt (double phase, bool forward, double halfBitsPerSample, const LtcLevelSamples& levels) const noexcept
{
    const auto halfBit = std::clamp (forward ? (int) std::floor (phase) : (int) std::ceil (phase) - 1, 0, halfBitsPerFrame - 1);
    const auto level = halfBitLevels[(std::size_t) halfBit];

    if (levels.halfWidth > 0 && levels.risingEdge != nullptr)
    {
        // Every frame starts high and ends low, so the levels across a frame's ends are known
        // without the neighbouring frame. Forward, the half-bit was entered at its start and
        // is left at its end; backward, the other way round.
        const auto levelAt = [this] (int h) -> int
        { return h < 0 ? -1 : h >= halfBitsPerFrame ? 1
                                                    : halfBitLevels[(std::size_t) h]; };

        const auto entered = forward ? phase - halfBit : halfBit + 1 - phase;
        const auto levelBefore = levelAt (forward ? halfBit - 1 : halfBit + 1);
        const auto levelAfter = levelAt (forward ? halfBit + 1 : halfBit - 1);

        const auto ramp = [&levels] (int offset, int newLevel)
        {
            const auto rising = levels.risingEdge[offset + LtcEdgeShape::maxHalfWidth];
            return newLevel > 0 ? rising : -rising;
        };

        const auto sinceEdge = (int) std::floor (entered / halfBitsPerSample);
        const auto toNextEdge = (int) std::ceil ((1.0 - entered) / halfBitsPerSample);

        if (levelBefore != level && sinceEdge < levels.halfWidth && (levelAfter == level || sinceEdge < toNextEdge))
            return ramp (sinceEdge, level);

        if (levelAfter != level && toNextEdge <= levels.halfWidth)
            return ramp (-toNextEdge, levelAfter);
    }

    return level > 0 ? levels.high : -levels.high;
}

} // namespace mirelka
