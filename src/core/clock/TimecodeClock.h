#pragma once

#include "../timecode/Timecode.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

namespace mirelka
{

/** Receives what the clock emits during a tick. */
class ClockOutputs
{
public:
    virtual ~ClockOutputs() = default;

    /** Every frame boundary the clock passes. */
    virtual void frame (const Timecode& time, FrameRateIndex rateIndex) = 0;

    /** After every lock, the frame the first tick that passes a frame start reaches (after
        a stall, the last of the frames it passed), after their frame() calls.
    */
    virtual void fullFrame (const Timecode& time, FrameRateIndex rateIndex) = 0;

    /** One MTC quarter-frame piece that fell due. */
    virtual void quarterFrame (int piece, int nibble) = 0;
};

/** The label whose start lies nearest to a time in timecode milliseconds. */
int nearestFrameLabel (double timecodeMs, FrameRateIndex rateIndex) noexcept;

/** Where a label starts, in timecode milliseconds. */
double frameStartMs (int label, FrameRateIndex rateIndex) noexcept;

/** The frame walk and quarter-frame schedule of the timecode clock, driven by clock
    readings (milliseconds) that the caller passes in, so that it runs the same under a
    real-time thread and under a test.

    Timecode milliseconds are clock milliseconds, times the speed, plus the offset set by
    lock() (at a speed of 1 for a host's transport; a source's own pace for an input that
    plays off its nominal speed, negative for one played backward, when each frame start
    passed on the way down emits the frame before it). Each tick walks from the end of the
    previous tick to its own reading, emits every frame whose start it passed, queues the
    eight quarter-frame pieces of every second frame at quarter-frame spacing (backward in
    reverse order, 7 down to 0, from the moment the frame is entered) and sends those that
    fell due.
*/
class TimecodeClockCore final
{
public:
    /** Pieces waiting at most; when a stalled clock queues more, the oldest (and most
        overdue) give way.
    */
    static constexpr std::size_t queueCapacity = 256;

    /** Pieces this late are dropped instead of sent. */
    static constexpr double overdueLimitMs = 100.0;

    /** A piece due less than this before a frame starts is the one on its boundary, and is
        sent with the frame (see nextDueMs).
    */
    static constexpr double boundaryPieceMs = 2.0;

    /** Locks the clock: timecode positionMs is now, at clock reading clockMs, and runs on
        at speed timecode milliseconds a clock millisecond. Pending pieces are discarded and
        the next frame emitted is also a full frame.
    */
    void lock (double positionMs, double clockMs, double speed = 1.0) noexcept;

    /** Steers the clock onto a source that drifts: timecode positionMs at clock reading
        clockMs, at speed from there, without a new lock. Frames go on from the last one
        emitted, never again nor backward, and pieces queued fall due where the timecode
        reaches their places.
    */
    void steer (double positionMs, double clockMs, double speed) noexcept;

    /** Keeps every frame at one label, or lets the frames run on again (none): while still,
        each frame boundary emits that label's frame, and neither a full frame nor pieces.
        For timecode while the transport stands still.
    */
    void setStill (std::optional<int> label) noexcept { stillLabel = label; }

    /** Starts MTC again as a lock does, without moving the clock: pending pieces are
        discarded, the next frame emitted is also a full frame and the sequences run from it.
        A receiver that lost the stream relocks at once.
    */
    void restartMtc() noexcept;

    /** Emits what passed between the previous tick and nowMs. */
    void tick (double nowMs, FrameRateIndex rateIndex, ClockOutputs& outputs) noexcept;

    /** Whether quarter-frame pieces are sent (they are unless told otherwise). Unwanted
        pieces still fall due, unsent, and no longer count for nextDueMs, so that a clock
        without MTC wakes only for frames. A piece is sent only when pieces were wanted at
        the previous tick too: wanting them again never sends those that fell due in the
        meantime.
    */
    void setQuarterFramesWanted (bool wanted) noexcept { quarterFramesWanted = wanted; }

    /** Whether MTC is a full frame now and then instead of quarter frames, at a pace that
        quarter frames cannot follow: one as the walk passes a frame, fullFrameSpacingMs
        apart at least, naming the frame the walk reached.
    */
    void setMtcByFullFrames (bool byFullFrames) noexcept { mtcByFullFrames = byFullFrames; }

    /** Full frames sent by setMtcByFullFrames come at least this far apart. */
    static constexpr double fullFrameSpacingMs = 100.0;

    /** The clock reading at which the next frame starts or the next piece falls due,
        whichever comes first, a piece on the next frame's boundary counted as due with the
        frame; never before the last tick's reading, and infinity when nothing will fall due
        before the next lock (a position beyond the last label).
    */
    double nextDueMs (FrameRateIndex rateIndex) const noexcept;

private:
    /** A piece falls due where the timecode reaches its sequence's start, in whole clock
        milliseconds, plus its place in the sequence over the speed: a steer moves it with
        the timecode.
    */
    struct QuarterFrameEvent
    {
        double sequenceStartMs; ///< timecode
        float intoSequenceMs; ///< timecode, from the sequence's start
        int piece;
        int nibble;
    };

    struct FrameStart
    {
        int label;
        double startMs;
    };

    void emitFrame (int label, double startMs, FrameRateIndex rateIndex, ClockOutputs& outputs) noexcept;
    void sendFullFrame (FrameStart frame, FrameRateIndex rateIndex, ClockOutputs& outputs) noexcept;
    void queueSequencesOf (int label, double startMs, FrameRateIndex rateIndex) noexcept;
    void walkBackward (FrameRateIndex rateIndex, ClockOutputs& outputs) noexcept;
    /** The full frame, if any, that a walk which passed a frame sends. */
    void sendFullFrameOfWalk (std::optional<FrameStart> lastFramePassed, FrameRateIndex rateIndex, ClockOutputs& outputs) noexcept;
    void queueSequence (const Timecode& time, double startMs, FrameRateIndex rateIndex) noexcept;
    void dispatchDuePieces (bool send, ClockOutputs& outputs) noexcept;
    double dueMsOf (const QuarterFrameEvent& event) const noexcept;

    /** The timecode at a clock reading, and the clock reading of a timecode. */
    double timecodeAt (double clockMs) const noexcept { return clockMs * speed + offsetMs; }
    double clockAt (double timecodeMs) const noexcept { return (timecodeMs - offsetMs) / speed; }

    double offsetMs = 0;
    double speed = 1.0;
    double walkedToMs = 0; ///< the timecode the last tick reached (the lowest, backward)
    double lastTickMs = 0;
    double nowMs = 0;
    bool fullFrameRequested = false;
    std::optional<int> stillLabel;
    bool quarterFramesWanted = true;
    bool quarterFramesWantedAtLastTick = true;
    bool mtcByFullFrames = false;
    double lastPaceFullFrameMs = -std::numeric_limits<double>::infinity();
    int sequenceParity = 1;
    bool sequenceQueuedAhead = false; ///< the sequence of labelQueuedAhead is in the queue
    int labelQueuedAhead = 0;
    std::array<std::uint8_t, 8> quarterFrameNibbles {};

    std::array<QuarterFrameEvent, queueCapacity> quarterFrameQueue {};
    std::size_t queueFront = 0;
    std::size_t queueSize = 0;
};

} // namespace mirelka
