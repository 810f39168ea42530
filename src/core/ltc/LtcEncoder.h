#pragma once

#include "../timecode/Timecode.h"
#include "../timecode/UserBits.h"
#include "LtcFrameBits.h"
#include "LtcSignal.h"
#include "TimelineLtcWriter.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace mirelka
{

/** What the LTC encoder needs to know of one audio block. */
struct LtcBlock
{
    bool outputsRun = false; ///< the transport plays, stands still with Still on, or a test runs
    bool ltcenabled = false;
    FrameRateIndex fps = 0;
    double frameRate = 24.0; ///< exact frames per second of fps
    bool fps2997 = false; ///< the drop-frame flag: bit 10 and the label steps
    double sampleRate = 0;
    int currentFrame = 0; ///< label of the frame holding the block's first sample
    double positionInFrames = 0; ///< the block's position (offset included) times frameRate
    bool restart = false; ///< the host jumped or the rate changed
    bool still = false; ///< the transport stands still: every frame carries currentFrame, the stream runs on
    UserBits userBits; ///< what every frame's user bits carry; all zero when none are set
    LtcSignal signal; ///< the level and edges, taken up by each frame as it is built

    /** An input's own pace, when the frames follow one (timeline seconds per second of
        samples, negative while it plays backward): each frame then starts where the
        position reaches its start and carries that frame's label, and currentFrame, still
        and restart are not needed. None for a host's transport, whose frames run at their
        nominal lengths from the last restart.
    */
    std::optional<double> pace {};

    /** The pace of a host's timeline where it is not the nominal one, or where it was not
        since the last restart (timeline seconds per second of samples, negative backward):
        the frames then follow the timeline sample by sample from positionInFrames, and
        currentFrame and still are not needed. None while a host plays at its sample rate.
    */
    std::optional<double> timelinePace {};
    /** How far (real frames) the timeline moved off where the pace of the block before put
        it: LTC taken over from frames at their nominal lengths starts where they stood, and
        is steered onto the timeline from there.
    */
    double timelineDepartureFrames = 0;

    /** What every frame carries besides its label. */
    LtcFrameFormat format() const noexcept { return { fps, fps2997, userBits }; }

    /** Takes fps, frameRate and fps2997 from one rate choice. */
    void setRate (const FrameRateChoice& rate) noexcept
    {
        fps = rate.index;
        frameRate = rate.exactFps();
        fps2997 = rate.dropFrameFlag;
    }
};

/** Turns timecode into linear timecode: 80-bit SMPTE frames, bi-phase mark coded, one
    level per output sample, at the level set, with square edges or those of SMPTE's rise
    time. Every frame carries the user bits with the binary group flags that say what they
    hold, and its polarity correction bit makes the zeros of its 80 bits even, so that every
    sync word starts with the same edge.

    Frames are built whole into a buffer that the render reads from, so the signal runs on
    across blocks regardless of their size; a host's timeline off its nominal pace is written
    sample by sample by a TimelineLtcWriter instead, which takes over where the frames stood.
    Every buffer is sized up front: rendering never allocates.
*/
class LtcEncoder final
{
public:
    /** Sample rates up to this are rendered; frames at a higher rate would not fit the buffer. */
    static constexpr double maxSampleRate = 768000.0;

    LtcEncoder();

    /** Writes this block's LTC into one channel, which the caller has cleared: samples
        before the stream starts, and every sample while it is idle, are left as they are.
        [audio thread]
    */
    void renderLtc (float* channel, int numSamples, const LtcBlock& block) noexcept;

    /** True while frames are being built with the host playing. [any thread] */
    bool isRunning() const noexcept { return ltcRunning.load (std::memory_order_relaxed); }

    /** Samples of the k-th frame rendered: floor(spf), plus one whenever k * frac(spf)
        passes a whole number, so that frames average exactly spf samples.
    */
    static int samplesForFrame (std::int64_t k, double samplesPerFrame) noexcept;

    /** A paced frame is stretched or squeezed by at most this fraction of its length to
        meet the position, so that its bits stay readable while the stream catches up.
    */
    static constexpr double pacedStretch = 0.1;

    /** A paced stream that starts afresh (a lock, a jump) starts with the frame under way
        where it began at most this far ago, in frames: the few samples it takes to read the
        frame that tells where the input is cost no frame of output.
    */
    static constexpr double latestFreshStart = 0.02;

private:
    /** Copies the queued samples into the channel, queuing the next frame (given the sample
        of the block where it starts) whenever the queue runs dry.
    */
    template <typename QueueNextFrame>
    void writeQueue (float* channel, int numSamples, QueueNextFrame&& queueNextFrame) noexcept;

    /** renderLtc for a block whose frames follow a host's timeline at its pace. */
    void renderTimelineLtc (float* channel, int numSamples, const LtcBlock& block) noexcept;
    /** renderLtc for a block whose frames follow an input's pace. */
    void renderPacedLtc (float* channel, int numSamples, const LtcBlock& block) noexcept;
    /** Queues the paced frame that starts at a sample of the block, after a silent lead-in
        where the stream starts afresh.
    */
    void queuePacedFrame (const LtcBlock& block, int sampleInBlock) noexcept;
    /** The block's position lies in the paced frame under way, at its rate (or none is). */
    bool standsInPacedFrame (const LtcBlock& block) const noexcept;
    void resyncLtc (const LtcBlock& block) noexcept;
    /** Builds the frame of ltcFrameCounter: pacedSamples long when given, else as long as
        the distribution of the rate's samples gives.
    */
    void buildLtcFrame (const LtcBlock& block, std::optional<int> pacedSamples = std::nullopt) noexcept;
    void writeFrameBits (const LtcBlock& block) noexcept;
    /** Codes the frame's bits bi-phase mark into samples, after what is queued. */
    void appendHalfBitSamples (const LtcSignal& signal) noexcept;
    /** Takes up a level and edges that changed. */
    void prepareSignal (const LtcSignal& signal, double sampleRate) noexcept;
    /** Ramps every edge of the frame just coded, and the one into the next frame as far as
        it lies in this one: each edge, including the last, inverts the level.
    */
    void shapeEdges (float* frame, int frameLength, const std::array<int, 161>& halfBitStart, int firstLevel) const noexcept;
    static double samplesPerFrameOf (const LtcBlock& block) noexcept;

    /** Where each half-bit begins in a frame of a given length and bit clock: sample j
        carries half-bit trunc(j * 160 / frameSamples), at most the last. Frames of one rate
        come in at most four such shapes, so the last few are kept.
    */
    struct FrameShape
    {
        int samples = -1;
        double frameSamples = 0;
        std::array<int, 161> halfBitStart {};
    };

    const FrameShape& shapeOfCurrentFrame() noexcept;

    std::int64_t ltcFrameIndex = 0;
    std::atomic<bool> ltcRunning { false };
    int ltcSamplesThisFrame = 0;
    double ltcFrameSamples = 0;
    double ltcStep = 0;
    int ltcFrameCounter = 0;
    std::optional<std::int64_t> pacedFrame; ///< the real frame (since 00:00:00:00) last queued at a pace
    FrameRateIndex pacedRate = 0; ///< its rate
    TimelineLtcWriter timelineWriter;
    bool ltcActive = false; ///< LTC is being written: the outputs run with LTC on

    int tcSeconds = 0;
    int tcFrames = 0;
    int tcMinutes = 0;
    int tcHours = 0;

    /** Levels waiting to be written, as samples: a silent lead-in and at most one frame.
        Read from ltcQueueRead up to ltcQueueEnd; emptied by moving both back to 0.
    */
    std::vector<float> ltcQueue;
    std::size_t ltcQueueRead = 0;
    std::size_t ltcQueueEnd = 0;

    std::array<FrameShape, 4> frameShapes;
    std::size_t nextShapeToReplace = 0;

    int ltcLevel = -1; ///< the polarity of the last half-bit written: +1 high, -1 low
    std::array<int, 80> ltcBits {};

    /** The level and edges in use, and the samples they give: a set half-bit, and a rising
        edge from its sample -maxHalfWidth on (a falling edge is its negation).
    */
    double levelInUse = std::numeric_limits<double>::quiet_NaN();
    float highLevel = 0;
    LtcEdgeShape edgeShape;
    std::array<float, 2 * LtcEdgeShape::maxHalfWidth> risingEdge {};
};

} // namespace mirelka
