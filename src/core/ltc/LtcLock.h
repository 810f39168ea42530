#pragma once

#include "../timecode/Timecode.h"
#include "LtcReader.h"

#include <array>
#include <optional>

namespace mirelka
{

/** Decides from the frames read whether an input carries timecode, at which of the six
    rates, and where: a frame counts only in a run of frames that follow each other, label
    by label and frame period by frame period.

    Locking takes framesToLock such frames, and the rate's family known. While locked, a
    frame where the lock expects it (the label it predicts for that moment, a number the
    rate has) holds it; any other frame is ignored, so that a frame read wrongly is never
    taken, until framesToRelock frames in a row agree on a new place (a locate at the
    source, a new rate): the lock moves there at once. A frame whose number the locked rate
    cannot carry (a frame 24 at 24 fps) and which follows the frame before it moves the lock
    at once: the source changed its rate.

    The rate's family (24, 25 or 30 frames a second) comes from the frame period where it
    lies within 1 % of one family's nominal rate (the families lie 4 % and 20 % apart), as
    for a source at its nominal speed, so that the third frame locks; the frame numbers,
    which hold at any speed, confirm it or move the lock: a number past 23 rules out 24,
    past 24 rules out 25, and a second turns over after frame 23 at 24, after 24 at 25 and
    after 29 at 30. Further off (a varispeed source) the numbers decide: until they tell,
    the family last locked is kept where they allow it; with none, the lock waits for them
    (up to a second). A run whose pace leaps from the last lock's (by more than 2 %) onto
    another family's nominal rate has changed its rate: it takes that family. While locked
    at the nominal speed, a single frame whose own period leaps so, or whose drop-frame bit
    changes, moves the lock to its rate at once. Drop frame comes from bit 10. 24 is told
    from 23.976, and 30 from 29.97, by the frame period only where it lies within
    rateTolerance of one of the two, that is while the input plays at its nominal speed;
    elsewhere the rate last locked in the family is kept, else the nearer one. The frame
    period is measured over the last frames of the run, so that it follows an input whose
    speed changes. Every label the lock gives is numbered at the rate it gives. Allocates
    nothing.
*/
class LtcLock final
{
public:
    static constexpr int framesToLock = 3;
    static constexpr int framesToRelock = 2;

    /** Frames whose starts measure the frame period, at most. */
    static constexpr int periodWindow = 6;

    /** How near the frame period must lie to a rate's own for the period to tell 24 from
        23.976, or 30 from 29.97: a fraction of it (the two lie 0.1 % apart).
    */
    static constexpr double rateTolerance = 0.0003;

    /** A locked input plays at its nominal speed while its pace lies this near it: a leap of
        its frame period onto another family's own is then a change of rate.
    */
    static constexpr double nominalSpeedTolerance = 0.01;

    explicit LtcLock (double sampleRate = 48000.0) noexcept;

    /** Starts again at another sample rate, unlocked. */
    void prepare (double sampleRate) noexcept;

    /** What a frame read did to the lock. */
    enum class Change
    {
        none, ///< it holds no lock, or is not where the lock expects one: ignored
        held, ///< it is where the lock expects it
        locked, ///< the lock begins with it
        moved ///< the lock moves to it: the input jumped, or changed its rate or direction
    };

    /** Takes the next frame read from the input. [audio thread] */
    Change frameRead (const LtcFrameRead& frame) noexcept;

    /** The frame that holds the lock and what it tells. */
    struct Anchor
    {
        int label = 0; ///< at the rate's numbering
        FrameRateIndex rate = 1;
        bool backward = false;
        double startSample = 0; ///< where the frame began in the input
        double periodSamples = 0; ///< the input's frame period, as it plays now
    };

    bool isLocked() const noexcept { return locked; }

    /** Locked, but the last frame read was not where the lock expects one: the source may
        have jumped, and until the next frame tells, the lock's predictions are not to be
        trusted.
    */
    bool isContradicted() const noexcept { return locked && contradicted; }

    /** The last frame that held the lock; meaningful while locked. */
    const Anchor& anchor() const noexcept { return lockAnchor; }

    /** The input's speed while locked: the frames a second it plays at over its rate's own. */
    double speed() const noexcept;

    /** Forgets the lock, as when the input has been gone too long. */
    void unlock() noexcept { locked = false; }

private:
    /** Frames that follow each other, the latest last. */
    struct Run
    {
        LtcFrameRead latest;
        int length = 0;
        unsigned families = 0; ///< the rate families under which every pair follows: 1 << 0 for 24, 1 << 1 for 25, 1 << 2 for 30
        std::array<double, periodWindow> starts {}; ///< of the last frames, by count

        /** The frame period over the last frames of the run; none with fewer than two. */
        std::optional<double> periodSamples() const noexcept;
    };

    bool follows (const LtcFrameRead& frame, unsigned& families) const noexcept;
    /** The frame is the one the lock predicts for its moment: its label, direction and drop frame. */
    bool isWhereExpected (const LtcFrameRead& frame) const noexcept;
    std::optional<int> predictedLabel (const LtcFrameRead& frame) const noexcept;
    /** The rate the run's frames are at, when their numbers tell its family (or allow the one last locked). */
    std::optional<FrameRateIndex> rateOfRun (double periodSamples) const noexcept;
    Anchor anchorOf (const LtcFrameRead& frame, FrameRateIndex rate, double periodSamples) const noexcept;
    /** Moves the lock to the run's latest frame, when the run tells its rate. */
    bool lockOnRun() noexcept;
    void lockAt (const LtcFrameRead& frame, FrameRateIndex rate, double periodSamples) noexcept;
    /** The rate a frame read while locked changes to: a source at its nominal speed whose
        frame period leaps onto another family's own, or whose drop-frame bit changes.
    */
    std::optional<FrameRateIndex> rateChangedTo (const LtcFrameRead& frame) const noexcept;
    /** The rate of a family (a bit of Run::families) at a pace, in frames a second. */
    FrameRateIndex rateOfFamily (unsigned family, double fps) const noexcept;

    double sampleRate;
    Run run;
    bool locked = false;
    bool contradicted = false;
    Anchor lockAnchor;
    std::optional<FrameRateIndex> lastRate; ///< of the last lock, kept through an unlock
};

} // namespace mirelka
