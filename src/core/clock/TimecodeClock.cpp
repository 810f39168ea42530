#include "TimecodeClock.h"

#include "../timecode/Saturating.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirelka
{
int nearestFrameLabel (double timecodeMs, FrameRateIndex rateIndex) noexcept
{
    const auto& rate = frameRateOrThirty (rateIndex);
    const auto frames = Saturating::nearestToInt (timecodeMs * 0.001 * rate.clockFrameRate * rate.clockFrameScale);
    return rate.dropFrame ? toDropFrameLabel (frames) : frames;
}

double frameStartMs (int label, FrameRateIndex rateIndex) noexcept
{
    const auto& rate = frameRateOrThirty (rateIndex);

    // The real frames before this label: for drop-frame, the label less the numbers
    // dropped so far.
    const auto realFrames = rate.dropFrame ? (std::int64_t) label - 2 * (label / 1800) + 2 * (label / 18000) : (std::int64_t) label;
    return 1000.0 * ((double) realFrames / rate.nominalFps * rate.frameStartScale);
}

//==============================================================================
void TimecodeClockCore::lock (double positionMs, double clockMs, double speedToRun) noexcept
{
    lastTickMs = clockMs;
    speed = std::isfinite (speedToRun) && speedToRun != 0.0 ? speedToRun : 1.0;
    offsetMs = positionMs - clockMs * speed;
    walkedToMs = timecodeAt (lastTickMs);
    restartMtc();
}

void TimecodeClockCore::steer (double positionMs, double clockMs, double speedToRun) noexcept
{
    // A steer never turns the clock round: that takes a lock.
    if (! (speedToRun * speed > 0.0) || ! std::isfinite (speedToRun))
        return;

    speed = speedToRun;
    offsetMs = positionMs - clockMs * speed;
}

void TimecodeClockCore::restartMtc() noexcept
{
    fullFrameRequested = true;
    queueSize = 0;
    sequenceQueuedAhead = false;

    // Nothing queued before the restart is left to send late: the stream's first piece,
    // piece 0 of the full frame's own sequence, goes out when it falls due even where
    // quarter frames were unwanted until now.
    quarterFramesWantedAtLastTick = true;
}

void TimecodeClockCore::tick (double readingMs, FrameRateIndex rateIndex, ClockOutputs& outputs) noexcept
{
    nowMs = readingMs;

    if (speed < 0.0)
    {
        walkBackward (rateIndex, outputs);
        lastTickMs = nowMs;
        return;
    }

    const auto target = timecodeAt (nowMs);

    // A steer may have moved the timecode of the last tick back: the walk goes on from
    // where it reached, so that no frame goes out twice.
    auto t = std::max (timecodeAt (lastTickMs), walkedToMs);

    // Steps of at least a millisecond from the end of the last tick meet every frame start
    // passed since then, once each and in order.
    std::optional<FrameStart> lastFramePassed;

    while (target > t)
    {
        const auto label = nearestFrameLabel (t, rateIndex);
        const auto startMs = frameStartMs (label, rateIndex);

        if (t <= startMs && startMs < target)
        {
            emitFrame (label, startMs, rateIndex, outputs);
            lastFramePassed = FrameStart { label, startMs };
        }

        // Far enough from zero a millisecond no longer changes a double: stop walking
        // rather than loop for ever on such a position.
        const auto next = std::max (startMs, t) + 1.0;

        if (! (next > t))
            break;

        t = next;
    }

    walkedToMs = std::max (walkedToMs, target);
    sendFullFrameOfWalk (lastFramePassed, rateIndex, outputs);

    dispatchDuePieces (quarterFramesWanted && quarterFramesWantedAtLastTick, outputs);
    quarterFramesWantedAtLastTick = quarterFramesWanted;
    lastTickMs = nowMs;
}

void TimecodeClockCore::walkBackward (FrameRateIndex rateIndex, ClockOutputs& outputs) noexcept
{
    // Each frame start passed on the way down enters the frame before it, whose label goes
    // out; a clock that stalled sends the frame it reached, not every one on the way.
    const auto target = timecodeAt (nowMs);
    const auto t = std::min (timecodeAt (lastTickMs), walkedToMs);
    const auto frameMs = frameStartMs (1, rateIndex); // one real frame
    const auto lowest = std::max (std::floor (target / frameMs) + 1.0, std::floor (t / frameMs) - 2.0);
    std::optional<FrameStart> lastFrameEntered;

    for (auto frame = std::floor (t / frameMs); frame >= lowest && frame * frameMs > target; frame -= 1.0)
    {
        if (frame * frameMs <= t)
        {
            const auto label = nearestFrameLabel ((frame - 1.0) * frameMs, rateIndex);
            lastFrameEntered = FrameStart { label, frame * frameMs };

            if (stillLabel.has_value())
            {
                outputs.frame (labelToTimecode (*stillLabel, rateIndex), rateIndex);
                continue;
            }

            outputs.frame (labelToTimecode (label, rateIndex), rateIndex);

            if (! fullFrameRequested)
                queueSequencesOf (label, frame * frameMs, rateIndex);
        }
    }

    walkedToMs = std::min (walkedToMs, target);
    sendFullFrameOfWalk (lastFrameEntered, rateIndex, outputs);
    dispatchDuePieces (quarterFramesWanted && quarterFramesWantedAtLastTick, outputs);
    quarterFramesWantedAtLastTick = quarterFramesWanted;
}

void TimecodeClockCore::sendFullFrameOfWalk (std::optional<FrameStart> lastFramePassed, FrameRateIndex rateIndex, ClockOutputs& outputs) noexcept
{
    if (! lastFramePassed.has_value() || stillLabel.has_value())
        return;

    // Where pieces cannot follow, a full frame now and then says where the timecode stands.
    if (mtcByFullFrames)
    {
        if (fullFrameRequested || ! (nowMs - lastPaceFullFrameMs < fullFrameSpacingMs))
        {
            lastPaceFullFrameMs = nowMs;
            fullFrameRequested = false;
            outputs.fullFrame (labelToTimecode (lastFramePassed->label, rateIndex), rateIndex);
        }

        return;
    }

    // A clock that stalled walks over several frames in one tick: the full frame names the
    // last of them, the one that runs now, rather than tell a receiver a frame gone by, and
    // the sequences start from it with piece 0, none of it overdue. Backward, only MTC that
    // runs backward starts with one: a source read backward cues each frame by its own.
    if (fullFrameRequested && (speed > 0.0 || quarterFramesWanted))
        sendFullFrame (*lastFramePassed, rateIndex, outputs);

    fullFrameRequested = fullFrameRequested && speed > 0.0;
}

double TimecodeClockCore::nextDueMs (FrameRateIndex rateIndex) const noexcept
{
    // Backward, the next frame starts at the next whole frame below; its first piece, 7,
    // falls due with it, and the others in between.
    if (speed < 0.0)
    {
        const auto t = std::min (timecodeAt (lastTickMs), walkedToMs);
        const auto frameMs = frameStartMs (1, rateIndex); // one real frame
        const auto below = (std::ceil (t / frameMs) - 1.0) * frameMs;
        const auto due = std::isfinite (below) ? std::max (clockAt (below), lastTickMs) : std::numeric_limits<double>::infinity();
        return quarterFramesWanted && queueSize > 0 ? std::min (due, dueMsOf (quarterFrameQueue[queueFront]) + 1.0) : due;
    }

    const auto t = std::max (timecodeAt (lastTickMs), walkedToMs);
    auto label = nearestFrameLabel (t, rateIndex);

    // Labels that drop-frame numbering skips start where the next real frame does.
    while (frameStartMs (label, rateIndex) < t && label < std::numeric_limits<int>::max())
        ++label;

    // Past the last label there is no frame ahead, however long the clock counts: nothing
    // falls due until the next lock.
    const auto startMs = frameStartMs (label, rateIndex);
    auto due = startMs >= t ? std::max (clockAt (startMs), lastTickMs) : std::numeric_limits<double>::infinity();

    if (quarterFramesWanted && queueSize > 0)
    {
        // Every other piece falls on a frame boundary, but its due time is truncated to a
        // whole millisecond and a quarter frame's length to whole milliseconds: up to two
        // before the boundary. Such a piece waits for the frame, so that one wake-up sends
        // both; the next piece off a boundary is more than six milliseconds away.
        const auto pieceDueMs = dueMsOf (quarterFrameQueue[queueFront]);

        if (! (pieceDueMs < due && due - pieceDueMs < boundaryPieceMs))
            due = std::min (due, pieceDueMs);
    }

    return due;
}

void TimecodeClockCore::emitFrame (int label, double startMs, FrameRateIndex rateIndex, ClockOutputs& outputs) noexcept
{
    if (stillLabel.has_value())
    {
        outputs.frame (labelToTimecode (*stillLabel, rateIndex), rateIndex);
        return;
    }

    outputs.frame (labelToTimecode (label, rateIndex), rateIndex);

    // Until the full frame went out, its sequence decides where the sequences run from.
    if (! fullFrameRequested)
        queueSequencesOf (label, startMs, rateIndex);
}

void TimecodeClockCore::sendFullFrame (FrameStart frame, FrameRateIndex rateIndex, ClockOutputs& outputs) noexcept
{
    const auto [label, startMs] = frame;
    fullFrameRequested = false;
    outputs.fullFrame (labelToTimecode (label, rateIndex), rateIndex);

    // The parity of the label's lowest bit alternates through zero as well, so that labels
    // before zero keep the two-frame rhythm of the sequences.
    sequenceParity = label & 1;
    queueSequencesOf (label, startMs, rateIndex);
}

void TimecodeClockCore::queueSequencesOf (int label, double startMs, FrameRateIndex rateIndex) noexcept
{
    if ((label & 1) != sequenceParity || mtcByFullFrames)
        return;

    const auto time = labelToTimecode (label, rateIndex);

    // Backward, each sequence goes out as its frame is entered, its pieces from 7 down to 0,
    // and the next one two frames further down.
    if (speed < 0.0)
    {
        queueSequence (time, startMs, rateIndex);
        return;
    }

    if (! (sequenceQueuedAhead && label == labelQueuedAhead))
        queueSequence (time, startMs, rateIndex);

    // The next sequence is queued now, two frames ahead: its first piece falls due at its
    // frame's start truncated to a whole clock millisecond, up to one before the frame
    // boundary, and so leaves when it falls due rather than with the frame.
    const auto dropFrame = frameRateOrThirty (rateIndex).dropFrame;
    labelQueuedAhead = advanceLabel (advanceLabel (label, dropFrame), dropFrame);
    sequenceQueuedAhead = true;
    queueSequence (labelToTimecode (labelQueuedAhead, rateIndex), frameStartMs (labelQueuedAhead, rateIndex), rateIndex);
}

void TimecodeClockCore::queueSequence (const Timecode& time, double startMs, FrameRateIndex rateIndex) noexcept
{
    quarterFrameNibbles = {
        (std::uint8_t) (time.frames & 0xf),
        (std::uint8_t) (time.frames / 16),
        (std::uint8_t) (time.seconds & 0xf),
        (std::uint8_t) (time.seconds / 16),
        (std::uint8_t) (time.minutes & 0xf),
        (std::uint8_t) (time.minutes / 16),
        (std::uint8_t) (time.hours & 0xf),
        (std::uint8_t) (time.hours / 16 + 2 * smpteRateCode (rateIndex)),
    };

    // A quarter of a nominal frame, in single precision as MTC timing has always been
    // computed here: at 24 fps the pieces fall 0, 10, 20, 31, 41, 52, 62 and 72 ms in.
    const auto step = 250.0f / (float) nominalFps (rateIndex);
    const auto backward = speed < 0.0;

    for (int sent = 0; sent < 8; ++sent)
    {
        if (queueSize == queueCapacity)
        {
            queueFront = (queueFront + 1) % queueCapacity;
            --queueSize;
        }

        const auto piece = backward ? 7 - sent : sent;
        quarterFrameQueue[(queueFront + queueSize) % queueCapacity] = { startMs, (float) sent * step, piece, quarterFrameNibbles[(std::size_t) piece] };
        ++queueSize;
    }
}

double TimecodeClockCore::dueMsOf (const QuarterFrameEvent& event) const noexcept
{
    return (double) (Saturating::truncateToInt64 (clockAt (event.sequenceStartMs)) + (std::int64_t) ((double) event.intoSequenceMs / std::abs (speed)));
}

void TimecodeClockCore::dispatchDuePieces (bool send, ClockOutputs& outputs) noexcept
{
    while (queueSize > 0)
    {
        const auto& event = quarterFrameQueue[queueFront];

        const auto dueMs = dueMsOf (event);

        if (! (nowMs > dueMs))
            break;

        if (send && dueMs > nowMs - overdueLimitMs)
            outputs.quarterFrame (event.piece, event.nibble);

        queueFront = (queueFront + 1) % queueCapacity;
        --queueSize;
    }
}

} // namespace mirelka
