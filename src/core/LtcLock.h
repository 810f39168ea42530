#pragma once

#include "LtcReader.h"
#include "Timecode.h"

#include <optional>

namespace mirelka
{

/** Decides from the frames read whether an input carries timecode, at which of the six
    rates, and where: a frame counts only in a run of frames that follow each other, label
    by label and frame period by frame period.

    Locking takes framesToLock such frames. While locked, a frame where the lock expects it
    (the label it predicts for that moment) holds it; any other frame is ignored, so that a
    frame read wrongly is never taken, until framesToRelock frames in a row agree on a new
    place (a locate at the source, a new rate): the lock moves there at once.

    The rate's family (24, 25 or 30 frames a second) comes from the frame numbers and where
    the seconds turn over, drop frame from bit 10, and 24 from 23.976 and 30 from 29.97 from
    the frame period against the sample clock. Allocates nothing.
*/
class LtcLock final
{
public:
    static constexpr int framesToLock = 3;
    static constexpr int framesToRelock = 2;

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
        double periodSamples = 0; ///< the input's frame period
    };

    bool isLocked() const noexcept { return locked; }

    /** The last frame that held the lock; meaningful while locked. */
    const Anchor& anchor() const noexcept { return lockAnchor; }

    /** Forgets the lock, as when the input has been gone too long. */
    void unlock() noexcept { locked = false; }

private:
    /** Frames that follow each other, the latest last. */
    struct Run
    {
        LtcFrameRead latest;
        int length = 0;
        unsigned families = 0; ///< the rate families under which every pair follows: 1 << 0 for 24, 1 << 1 for 25, 1 << 2 for 30
        double firstStart = 0;
    };

    bool follows (const LtcFrameRead& frame, unsigned& families) const noexcept;
    /** The frame is the one the lock predicts for its moment: its label, direction and drop frame. */
    bool isWhereExpected (const LtcFrameRead& frame) const noexcept;
    std::optional<int> predictedLabel (const LtcFrameRead& frame) const noexcept;
    Anchor anchorOf (const LtcFrameRead& frame) const noexcept;

    double sampleRate;
    Run run;
    bool locked = false;
    Anchor lockAnchor;
};

} // namespace mirelka
