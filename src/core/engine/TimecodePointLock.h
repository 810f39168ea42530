#pragma once

#include "../ltc/LtcLock.h"
#include "../timecode/Timecode.h"
#include "../timecode/TimecodePoint.h"

#include <array>
#include <cstddef>
#include <optional>

namespace mirelka
{

/** Decides from the points a source of timecode messages sends whether it runs, and where
    it stands between them: a point counts only in a run of points that follow each other,
    at one rate and in one direction, each at a pace of 0.5 to 2 times nominal from the last
    and at most maxFramesBetween frames on (a lost packet or two). Locking takes
    pointsToLock such points. While locked, the timecode at a sample comes from a straight
    line fitted through the last points (fitWindow at most): the points arrive with the
    jitter of a network or a MIDI driver, the line with that of their mean, evenly spaced
    at the source's pace. A point within half a frame of the line holds the lock and joins
    it; any other is ignored until pointsToRelock in a row follow each other elsewhere (a
    locate at the source, a new rate): the lock moves there. Allocates nothing.
*/
class TimecodePointLock final
{
public:
    static constexpr int pointsToLock = 3;
    static constexpr int pointsToRelock = 2;
    static constexpr std::size_t fitWindow = 16;
    static constexpr int maxFramesBetween = 8;

    explicit TimecodePointLock (double sampleRate = 48000.0) noexcept;

    /** What a point did to the lock, as a frame read does to an LTC lock. */
    using Change = LtcLock::Change;

    /** Takes the next point the source sent. [audio thread] */
    Change pointRead (const TimecodePoint& point) noexcept;

    bool isLocked() const noexcept { return locked; }

    /** Locked, but the last point was not where the lock expects one. */
    bool isContradicted() const noexcept { return locked && contradicted; }

    /** The rate and direction of the lock; meaningful while locked. */
    FrameRateIndex rate() const noexcept { return lockedRate; }
    bool backward() const noexcept { return lockedBackward; }

    /** Where the timecode stands at a sample, in seconds; meaningful while locked. */
    double secondsAt (double sample) const noexcept { return fitSeconds + fitPace * (sample - fitSample); }

    /** Timecode seconds a sample of the input: negative backward. */
    double pacePerSample() const noexcept { return fitPace; }

    /** The sample of the last point that held the lock. */
    double lastPointSample() const noexcept { return lastHeldSample; }

    /** Forgets the lock, as when the source has been gone too long. */
    void unlock() noexcept { locked = false; }

private:
    /** A point as the fit takes it: where it arrived, and the timecode there. */
    struct Placed
    {
        double sample = 0;
        double seconds = 0;
    };

    /** Points that follow each other, the latest last. */
    struct Run
    {
        std::array<Placed, fitWindow> placed {}; ///< by count
        std::size_t length = 0;
        FrameRateIndex rate = 1;
        bool backward = false;

        const Placed& latest() const noexcept { return placed[(length - 1) % fitWindow]; }
        void add (const Placed& point) noexcept { placed[length++ % fitWindow] = point; }
    };

    static Placed placedOf (const TimecodePoint& point) noexcept;
    bool follows (const Run& run, const TimecodePoint& point, const Placed& placed) const noexcept;
    bool isWhereExpected (const TimecodePoint& point, const Placed& placed) const noexcept;
    /** Fits the line through the run's last points and locks on it. */
    void lockOn (const Run& run) noexcept;

    double sampleRate;
    Run lockedRun; ///< the points the line runs through
    Run otherRun; ///< points elsewhere than the lock, while locked
    bool locked = false;
    bool contradicted = false;
    FrameRateIndex lockedRate = 1;
    bool lockedBackward = false;
    double fitSample = 0, fitSeconds = 0, fitPace = 0;
    double lastHeldSample = 0;
};

} // namespace mirelka
