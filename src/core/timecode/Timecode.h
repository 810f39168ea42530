#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace mirelka
{

/** One of the six frame rates, by its index in the rate table:
    0 = 24, 1 = 25, 2 = 29.97 drop-frame, 3 = 30, 4 = 23.976, 5 = 29.97 non-drop.

    The index comes from stored projects and from the editor, so every function taking
    one accepts any int and treats an index outside 0..5 as documented for it.
*/
using FrameRateIndex = int;

/** Everything that defines one frame rate. */
struct FrameRate
{
    int nominalFps; ///< frames per second of the numbering: labels split by this
    double exactFps; ///< real frames per second of host time
    bool dropFrame; ///< labels skip ;00 and ;01 in minutes not divisible by ten
    double offsetFactor; ///< host seconds per second of timecode
    int smpteRateCode; ///< the two-bit rate code of MTC and MMC

    /** The timecode clock's frame nearest to s seconds: s × clockFrameRate × clockFrameScale
        real frames (a drop-frame label follows from those). Its frame n starts
        n / nominalFps × frameStartScale seconds in, n counting real frames.
    */
    double clockFrameRate;
    double clockFrameScale;
    double frameStartScale;
};

inline constexpr int numFrameRates = 6;

// The clock's factors are written as the products they have always been computed as, in
// this order: a test pins the clock's frame times bit for bit, and the same rate written
// as one folded constant rounds differently. A factor of 1.0 changes nothing.
inline constexpr std::array<FrameRate, numFrameRates> frameRates { {
    { 24, 24.0, false, 1.0, 0, 24.0, 1.0, 1.0 },
    { 25, 25.0, false, 1.0, 1, 25.0, 1.0, 1.0 },
    { 30, 30.0 / 1.001, true, 1.0, 2, 30.0, 0.9990009990009991, 1.001 },
    { 30, 30.0, false, 1.0, 3, 30.0, 1.0, 1.0 },
    { 24, 24.0 / 1.001, false, 1.001, 0, 23.97602397602398, 1.0, 1.001 },
    { 30, 30.0 / 1.001, false, 1.001, 3, 29.970029970029973, 1.0, 1.001 },
} };

constexpr bool isValidFrameRateIndex (FrameRateIndex index) noexcept { return index >= 0 && index < numFrameRates; }

/** The rate of an index, or 30 fps for an index outside 0..5, as the clock and the
    senders treat one.
*/
constexpr const FrameRate& frameRateOrThirty (FrameRateIndex index) noexcept
{
    return frameRates[isValidFrameRateIndex (index) ? (std::size_t) index : 3];
}

/** Frames per second of the numbering; 30 for an index outside 0..5. */
constexpr int nominalFps (FrameRateIndex index) noexcept { return frameRateOrThirty (index).nominalFps; }

/** The two-bit SMPTE rate code; 3 (30 fps) for an index outside 0..5, matching nominalFps(). */
constexpr int smpteRateCode (FrameRateIndex index) noexcept { return frameRateOrThirty (index).smpteRateCode; }

/** The frame rate chosen, whole: the processor publishes it to the audio thread as one
    value, so that a block never sees the index of one choice with the rate of another.
*/
struct FrameRateChoice
{
    FrameRateIndex index = 0; ///< as chosen; a stored project may hold one outside 0..5
    std::int8_t exactRateIndex = 0; ///< the rate frames run at: index when it is one of the six, else the one before
    bool dropFrameFlag = false; ///< LTC's bit 10 and label steps: set for index 2 alone, kept as stored for an index outside 0..5

    /** Real frames per second of host time. */
    constexpr double exactFps() const noexcept { return frameRates[(std::size_t) exactRateIndex].exactFps; }

    /** The choice the rate buttons make: the drop-frame flag for 29.97 drop-frame only. */
    static constexpr FrameRateChoice of (FrameRateIndex index) noexcept
    {
        return FrameRateChoice {}.withIndex (index, isValidFrameRateIndex (index) && frameRates[(std::size_t) index].dropFrame);
    }

    /** This choice moved to another index; an index outside 0..5 keeps the exact rate. */
    constexpr FrameRateChoice withIndex (FrameRateIndex newIndex, bool newDropFrameFlag) const noexcept
    {
        return { newIndex, isValidFrameRateIndex (newIndex) ? (std::int8_t) newIndex : exactRateIndex, newDropFrameFlag };
    }

    friend bool operator== (const FrameRateChoice&, const FrameRateChoice&) = default;
};

/** Hours, minutes, seconds and frames of one frame label. */
struct Timecode
{
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;

    friend bool operator== (const Timecode&, const Timecode&) = default;
};

/** Splits a frame label into its fields at the nominal rate of the index.
    Labels below 0 read as 00:00:00:00 and hours wrap at 24.
*/
Timecode labelToTimecode (int label, FrameRateIndex index) noexcept;

/** The label of a timecode at a nominal rate: its frames counted from midnight, as
    labelToTimecode() splits them.
*/
int timecodeToLabel (const Timecode& time, int nominalFps) noexcept;

/** A drop-frame label that the numbering skips: frames 0 and 1 of a minute's first second,
    except in every tenth minute.
*/
constexpr bool isSkippedByDropFrame (const Timecode& time) noexcept
{
    return time.minutes % 10 != 0 && time.seconds == 0 && time.frames < 2;
}

/** A timecode its rate has: fields in range, a frame below the rate's nominal count, and
    no label drop frame skips. False for an index outside 0..5.
*/
constexpr bool existsAtRate (const Timecode& time, FrameRateIndex index) noexcept
{
    return isValidFrameRateIndex (index) && time.hours >= 0 && time.hours <= 23 && time.minutes >= 0 && time.minutes <= 59 && time.seconds >= 0 && time.seconds <= 59
           && time.frames >= 0 && time.frames < frameRates[(std::size_t) index].nominalFps
           && ! (frameRates[(std::size_t) index].dropFrame && isSkippedByDropFrame (time));
}

/** Turns a count of real 29.97 fps frames into its drop-frame label, which skips
    ;00 and ;01 in every minute not divisible by ten. Negative counts mirror the
    positive ones; labels beyond the int range saturate.
*/
int toDropFrameLabel (int frameCount) noexcept;

/** The label of the frame that contains the given host time (seconds, offset included).
    0 for an index outside 0..5; times beyond the int range of frames saturate and NaN
    reads as 0.
*/
int positionToLabel (double seconds, FrameRateIndex index) noexcept;

/** The label of the frame after the given one, skipping the dropped labels when
    dropFrame is set. Saturates at the largest int.
*/
int advanceLabel (int label, bool dropFrame) noexcept;

/** Host seconds that an offset in milliseconds of timecode spans at the given rate. */
double offsetSeconds (int offsetMs, FrameRateIndex index) noexcept;

} // namespace mirelka
