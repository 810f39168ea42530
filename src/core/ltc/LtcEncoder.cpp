#include "LtcEncoder.h"

#include <algorithm>
#include <cmath>

namespace mirelka
{
namespace
{
constexpr int halfBitsPerFrame = 160;

/** The longest frame: the slowest rate at the highest sample rate, plus the extra sample
    of the distribution.
*/
constexpr auto maxFrameSamples = 32034.0; // 768000 / (24 / 1.001) = 32032, rounded up

static_assert (LtcEncoder::maxSampleRate / (24.0 / 1.001) < maxFrameSamples - 1.0);

/** The longest paced frame: the longest frame at 0.8 of its pace, stretched. */
constexpr auto maxPacedFrameSamples = maxFrameSamples / 0.8 * (1.0 + LtcEncoder::pacedStretch);

/** Samples written at once when filling a half-bit; the queue has this many to spare. */
constexpr int fillChunk = 16;

/** Halves away from zero. */
double nearest (double x) noexcept
{
    return std::round (x);
}
} // namespace

LtcEncoder::LtcEncoder()
    : ltcQueue ((std::size_t) (2.0 * maxPacedFrameSamples) + fillChunk, 0.0f)
{
    writeLtcSyncWord (ltcBits);
}

int LtcEncoder::samplesForFrame (std::int64_t k, double samplesPerFrame) noexcept
{
    const auto whole = std::floor (samplesPerFrame);
    const auto frac = samplesPerFrame - whole;

    return (int) whole + 1 - (int) std::floor ((double) (k - 1) * frac - std::floor ((double) k * frac) + 1.0);
}

double LtcEncoder::samplesPerFrameOf (const LtcBlock& block) noexcept
{
    const auto spf = block.sampleRate / block.frameRate;

    // No sample rate (or one whose frames would not fit the buffer) gives empty frames:
    // nothing is queued and the output stays silent. The test also rejects NaN.
    if (! (spf >= 1.0 && spf <= maxFrameSamples - 1.0))
        return 0.0;

    // 48000 / (24 / 1.001) is 2002 exactly, but reaches us as 2001.9999999999998: without
    // snapping, the distribution would alternate 2002 and 2001 sample frames.
    const auto whole = std::round (spf);
    return std::abs (spf - whole) < 1.0e-9 ? whole : spf;
}

//==============================================================================
void LtcEncoder::renderLtc (float* channel, int numSamples, const LtcBlock& block) noexcept
{
    if (block.pace.has_value())
    {
        renderPacedLtc (channel, numSamples, block);
        return;
    }

    if (block.timelinePace.has_value())
    {
        renderTimelineLtc (channel, numSamples, block);
        return;
    }

    pacedFrame.reset();
    timelineWriter.stop();

    if (block.outputsRun)
    {
        // A still frame changes its label at the next frame, within the running stream.
        if ((block.restart && ! block.still) || (block.ltcenabled && ! ltcActive))
            resyncLtc (block);

        ltcActive = block.ltcenabled;
    }
    else
    {
        // Every stopped block idles the encoder, so that no one sees it running while the
        // output is silent.
        ltcRunning = false;

        if (block.restart)
        {
            ltcQueueRead = ltcQueueEnd = 0;
            ltcFrameCounter = block.currentFrame;
            buildLtcFrame (block);
        }

        ltcActive = false;
    }

    if (! ltcActive || channel == nullptr)
        return;

    writeQueue (channel, numSamples, [this, &block] (int)
                {
                    ltcFrameCounter = block.still ? block.currentFrame : advanceLabel (ltcFrameCounter, block.fps2997);
                    buildLtcFrame (block); });
}

template <typename QueueNextFrame>
void LtcEncoder::writeQueue (float* channel, int numSamples, QueueNextFrame&& queueNextFrame) noexcept
{
    for (int written = 0; written < numSamples;)
    {
        if (ltcQueueRead == ltcQueueEnd)
        {
            ltcQueueRead = ltcQueueEnd = 0;
            queueNextFrame (written);

            // Frames of no samples (no sample rate): the rest of the block stays silent.
            if (ltcQueueEnd == 0)
                return;
        }

        const auto count = std::min ((std::size_t) (numSamples - written), ltcQueueEnd - ltcQueueRead);
        std::copy_n (ltcQueue.data() + ltcQueueRead, count, channel + written);

        written += (int) count;
        ltcQueueRead += count;
    }
}

void LtcEncoder::renderTimelineLtc (float* channel, int numSamples, const LtcBlock& block) noexcept
{
    // The writer takes over from the frames queued at the nominal pace, where they stood.
    const auto entry = block.restart ? TimelineLtcWriter::Entry::fresh : ltcActive ? TimelineLtcWriter::Entry::takeOver
                                                                                   : TimelineLtcWriter::Entry::carryOn;
    ltcQueueRead = ltcQueueEnd = 0;
    pacedFrame.reset();
    ltcActive = false;
    ltcRunning = block.outputsRun;

    const auto pace = block.timelinePace.value_or (1.0);

    if (! block.outputsRun || ! block.ltcenabled || channel == nullptr || ! TimelineLtcWriter::canWrite (pace, block.frameRate, block.sampleRate))
    {
        timelineWriter.stop();
        return;
    }

    prepareSignal (block.signal, block.sampleRate);
    const LtcLevelSamples levels { highLevel, risingEdge.data(), block.signal.smpteRiseTime ? edgeShape.halfWidth() : 0 };
    const auto standsAt = entry == TimelineLtcWriter::Entry::takeOver ? block.positionInFrames - block.timelineDepartureFrames : block.positionInFrames;
    timelineWriter.write (channel, numSamples, standsAt, block.frameRate * pace / block.sampleRate, block.sampleRate, entry, block.format(), levels);
}

void LtcEncoder::renderPacedLtc (float* channel, int numSamples, const LtcBlock& block) noexcept
{
    ltcRunning = block.outputsRun;
    ltcActive = block.outputsRun && block.ltcenabled && channel != nullptr;

    // A jump or a change of rate cuts the frame under way: it carries a label the input no
    // longer has.
    if (! ltcActive || ! standsInPacedFrame (block))
    {
        ltcQueueRead = ltcQueueEnd = 0;
        pacedFrame.reset();
    }

    if (! ltcActive)
        return;

    writeQueue (channel, numSamples, [this, &block] (int sampleInBlock)
                { queuePacedFrame (block, sampleInBlock); });
}

bool LtcEncoder::standsInPacedFrame (const LtcBlock& block) const noexcept
{
    if (! pacedFrame.has_value())
        return true;

    // The queued samples end where the frame does: the block's position must lie where the
    // rest of them put it, at the frame's rate.
    const auto step = block.frameRate * block.pace.value_or (1.0) / block.sampleRate;
    const auto forward = step > 0.0;
    const auto frameEnd = (double) *pacedFrame + (forward ? 1.0 : 0.0);
    const auto standsAt = frameEnd - (double) (ltcQueueEnd - ltcQueueRead) * step;
    return block.fps == pacedRate && std::abs (block.positionInFrames - standsAt) < 0.5;
}

void LtcEncoder::queuePacedFrame (const LtcBlock& block, int sampleInBlock) noexcept
{
    // Real frames per sample, negative backward; a pace that gives frames of no sample, or
    // longer than the queue holds, renders nothing.
    const auto step = block.frameRate * block.pace.value_or (1.0) / block.sampleRate;
    const auto nominalSamples = 1.0 / std::abs (step);

    if (! (nominalSamples >= 1.0 && nominalSamples * (1.0 + pacedStretch) <= maxPacedFrameSamples))
    {
        pacedFrame.reset();
        return;
    }

    const auto forward = step > 0.0;
    const auto direction = forward ? 1 : -1;
    auto position = block.positionInFrames + sampleInBlock * step;

    // The frame after the last, where the position stands within half a frame of its start;
    // else the stream starts afresh: with the frame under way where it began at most
    // latestFreshStart ago (squeezed by as much, it ends where the input's frame does), else
    // with the frame whose start the position reaches next, silent until then. Played
    // backward, a frame starts at its end.
    auto frame = pacedFrame.value_or (0) + direction;
    const auto startOf = [forward] (double frameIndex)
    { return forward ? frameIndex : frameIndex + 1.0; };

    if (! pacedFrame.has_value() || ! (std::abs (position - startOf ((double) frame)) < 0.5))
    {
        const auto late = std::max (std::abs (step) * (1.0 + 1.0e-6), latestFreshStart);
        const auto start = forward ? std::ceil (position - late) : std::floor (position + late);

        if (! (std::abs (start) < 1.0e12))
        {
            pacedFrame.reset();
            return;
        }

        frame = (std::int64_t) start - (forward ? 0 : 1);
        const auto leadIn = (std::size_t) std::max (0L, std::lround ((start - position) / step));
        std::fill_n (ltcQueue.begin(), leadIn, 0.0f);
        ltcQueueEnd = leadIn;
        position += (double) leadIn * step;
    }

    // Each frame ends where the position reaches the next frame's start.
    const auto samples = (startOf ((double) frame) + direction - position) / step;
    const auto length = std::clamp (samples, nominalSamples * (1.0 - pacedStretch), nominalSamples * (1.0 + pacedStretch));

    pacedFrame = frame;
    pacedRate = block.fps;
    const auto realFrame = (int) std::clamp (frame, (std::int64_t) 0, (std::int64_t) std::numeric_limits<int>::max());
    ltcFrameCounter = block.fps2997 ? toDropFrameLabel (realFrame) : realFrame;
    buildLtcFrame (block, (int) std::lround (length));
}

void LtcEncoder::resyncLtc (const LtcBlock& block) noexcept
{
    ltcQueueRead = ltcQueueEnd = 0;
    ltcRunning = true;
    ltcFrameCounter = block.currentFrame;

    // A still frame starts at once: it stands for no moment of the timeline.
    if (block.ltcenabled && ! block.still)
    {
        // Each frame must start where the host position reaches that frame's start. Within
        // a sample of it, the current frame starts at once; otherwise the rest of the current
        // frame stays silent and the stream starts with the next frame, on its boundary.
        const auto spf = samplesPerFrameOf (block);
        const auto elapsedSamples = (block.positionInFrames - std::floor (block.positionInFrames)) * spf;
        constexpr auto oneSample = 1.0 + 1.0e-6; // the host's sample position carries rounding

        if (elapsedSamples > oneSample)
        {
            const auto leadIn = (std::size_t) std::lround (spf - elapsedSamples);
            std::fill_n (ltcQueue.begin(), leadIn, 0.0f);
            ltcQueueEnd = leadIn;
            ltcFrameCounter = advanceLabel (block.currentFrame, block.fps2997);
        }
    }

    buildLtcFrame (block);
}

void LtcEncoder::buildLtcFrame (const LtcBlock& block, std::optional<int> pacedSamples) noexcept
{
    if (! block.outputsRun)
    {
        ltcRunning = false;
        return;
    }

    ltcRunning = true;
    const auto time = labelToTimecode (std::max (ltcFrameCounter, 0), block.fps);
    tcSeconds = time.seconds;
    tcFrames = time.frames;
    tcMinutes = time.minutes;
    tcHours = time.hours;

    if (! block.ltcenabled)
        return;

    if (pacedSamples.has_value())
    {
        // A paced frame's bit clock spans it exactly.
        ltcSamplesThisFrame = *pacedSamples;
        ltcFrameSamples = *pacedSamples;
    }
    else
    {
        const auto spf = samplesPerFrameOf (block);
        ltcSamplesThisFrame = samplesForFrame (ltcFrameIndex, spf);
        ++ltcFrameIndex;

        // The bit clock is scaled to floor(spf) or floor(spf) + 1 samples, by where this
        // frame number falls on the exact sample grid of its second.
        const auto frameStart = tcFrames * spf;
        ltcFrameSamples = std::floor (spf) + nearest (frameStart) - std::floor (frameStart);
    }

    ltcStep = ltcFrameSamples > 0.0 ? halfBitsPerFrame / ltcFrameSamples : 0.0;

    writeFrameBits (block);
    prepareSignal (block.signal, block.sampleRate);
    appendHalfBitSamples (block.signal);
}

void LtcEncoder::prepareSignal (const LtcSignal& signal, double sampleRate) noexcept
{
    const auto edgesChanged = signal.smpteRiseTime && edgeShape.preparedSampleRate() != sampleRate;

    if (signal.levelDbfs == levelInUse && ! edgesChanged)
        return;

    levelInUse = signal.levelDbfs;
    // Computed in double and stored as float, as every sample is.
    const auto amplitude = LtcLevel::amplitudeOf (signal.levelDbfs);
    highLevel = (float) amplitude;

    if (edgesChanged)
        edgeShape.prepare (sampleRate);

    for (int offset = -LtcEdgeShape::maxHalfWidth; offset < LtcEdgeShape::maxHalfWidth; ++offset)
        risingEdge[(std::size_t) (offset + LtcEdgeShape::maxHalfWidth)] = (float) (amplitude * edgeShape.fractionAt (offset));
}

void LtcEncoder::writeFrameBits (const LtcBlock& block) noexcept
{
    writeLtcFrameBits (ltcBits, { tcHours, tcMinutes, tcSeconds, tcFrames }, block.format());
}

const LtcEncoder::FrameShape& LtcEncoder::shapeOfCurrentFrame() noexcept
{
    for (const auto& shape : frameShapes)
        if (shape.samples == ltcSamplesThisFrame && shape.frameSamples == ltcFrameSamples)
            return shape;

    auto& shape = frameShapes[nextShapeToReplace];
    nextShapeToReplace = (nextShapeToReplace + 1) % frameShapes.size();
    shape.samples = ltcSamplesThisFrame;
    shape.frameSamples = ltcFrameSamples;

    // The half-bit of a sample only grows with the sample, so each begins at the first
    // sample whose product reaches it: found from its start, then checked against that
    // same product.
    const auto firstSampleOf = [this] (int halfBit)
    {
        auto j = (std::int64_t) std::ceil (halfBit / ltcStep);

        while (j > 0 && (std::int64_t) ((double) (j - 1) * ltcStep) >= halfBit)
            --j;

        while ((std::int64_t) ((double) j * ltcStep) < halfBit)
            ++j;

        return (int) std::min (j, (std::int64_t) ltcSamplesThisFrame);
    };

    shape.halfBitStart[0] = 0;

    for (int halfBit = 1; halfBit < halfBitsPerFrame; ++halfBit)
        shape.halfBitStart[(std::size_t) halfBit] = firstSampleOf (halfBit);

    shape.halfBitStart[halfBitsPerFrame] = ltcSamplesThisFrame;
    return shape;
}

void LtcEncoder::appendHalfBitSamples (const LtcSignal& signal) noexcept
{
    const auto count = (std::size_t) ltcSamplesThisFrame;

    if (count == 0 || ltcQueueEnd + count > ltcQueue.size() - fillChunk)
        return;

    // Bi-phase mark coding: the level inverts at the start of every bit, and again in the
    // middle of a 1. Each run of one level is written in whole chunks from its start; what a
    // chunk writes past the run's end is overwritten by the next run, or lies beyond the
    // frame. A 0 bit keeps its level for both halves, so it is one run.
    const auto& shape = shapeOfCurrentFrame();
    auto* frame = ltcQueue.data() + ltcQueueEnd;

    const auto fillRun = [frame, this] (int start, int end, int runLevel)
    {
        const auto value = runLevel > 0 ? highLevel : -highLevel;

        for (auto j = start; j < end; j += fillChunk)
            for (int k = 0; k < fillChunk; ++k)
                frame[j + k] = value;
    };

    auto runLevel = ltcLevel;
    const auto firstLevel = -ltcLevel;

    for (std::size_t bit = 0; bit < ltcBits.size(); ++bit)
    {
        const auto start = shape.halfBitStart[2 * bit];
        const auto middle = shape.halfBitStart[2 * bit + 1];
        const auto end = shape.halfBitStart[2 * bit + 2];
        runLevel = -runLevel;

        if (ltcBits[bit] == 0)
        {
            fillRun (start, end, runLevel);
        }
        else
        {
            fillRun (start, middle, runLevel);
            runLevel = -runLevel;
            fillRun (middle, end, runLevel);
        }
    }

    if (signal.smpteRiseTime)
        shapeEdges (frame, (int) count, shape.halfBitStart, firstLevel);

    ltcLevel = runLevel;
    ltcQueueEnd += count;
}

void LtcEncoder::shapeEdges (float* frame, int frameLength, const std::array<int, 161>& halfBitStart, int firstLevel) const noexcept
{
    const auto width = edgeShape.halfWidth();
    auto newLevel = firstLevel;

    // Edges lie at every bit's start and in the middle of every 1; the frame's end is the
    // next frame's first edge, whose samples before it lie in this frame. Edges are at
    // least a half-bit (208 µs) apart and ramps at most 80 µs long, so none overlap.
    for (std::size_t halfBit = 0; halfBit < halfBitStart.size(); ++halfBit)
    {
        if (halfBit % 2 != 0 && ltcBits[halfBit / 2] == 0)
            continue;

        const auto edge = halfBitStart[halfBit];
        const auto first = std::max (edge - width, 0);
        const auto end = std::min (edge + width, frameLength);

        for (auto sample = first; sample < end; ++sample)
        {
            const auto rising = risingEdge[(std::size_t) (LtcEdgeShape::maxHalfWidth + sample - edge)];
            frame[sample] = newLevel > 0 ? rising : -rising;
        }

        newLevel = -newLevel;
    }
}

} // namespace mirelka
