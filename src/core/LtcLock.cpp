/*
 * Turns single frames read from LTC into a lock: a rate, a direction and a label tied to a sample
 * position. Each frame first extends or restarts the run of frames that follow one another, and is
 * then tested against the anchor, the last frame that held the lock. Anchors are measured over the
 * run, so the run has to be updated first. Labels narrow down the rate's family; the measured
 * frame period picks the exact rate.
 */
#include "LtcLock.h"

#include <cmath>
#include <cstdlib>

namespace mirelka
{
namespace
{
constexpr int familyFps[] = { 24, 25, 30 };
constexpr unsigned thirtyFamily = 1u << 2;
constexpr FrameRateIndex dropFrameRate = 2; ///< the one rate whose numbering drops labels

/** The families whose numbering has this frame's number (and drop frame, only 30's). */
unsigned familiesOf (const LtcFrameRead& frame) noexcept
{
    unsigned families = 0;

    // Frame number 24 rules out the 24 family and leaves 25 and 30.
    for (unsigned family = 0; family < 3; ++family)
        if (frame.time.frames < familyFps[family])
            families |= 1u << family;

    return frame.dropFrame ? families & thirtyFamily : families;
}

int labelsPerDay (int nominalFps) noexcept
{
    return 24 * 3600 * nominalFps;
}

int nextLabel (int label, int nominalFps, bool dropFrame) noexcept
{
    return advanceLabel (label, dropFrame) % labelsPerDay (nominalFps);
}

int previousLabel (int label, int nominalFps, bool dropFrame) noexcept
{
    // Adding a day first keeps label 0 from going negative: at 25 fps it steps back to 2159999.
    // With drop frame, 1802 (00:01:00;02) steps to the skipped 1801 and so on to 1799
    // (00:00:59;29).
    auto previous = (label + labelsPerDay (nominalFps) - 1) % labelsPerDay (nominalFps);

    // Skipped labels come in pairs: the one before them is two further back.
    if (dropFrame && isSkippedByDropFrame (labelToTimecode (previous, dropFrameRate)))
        previous -= 2;

    return previous;
}

/** Where a frame lies from another in frame periods: a whole number of them, within a
    quarter of one, or none.
*/
std::optional<long> wholePeriodsBetween (double fromSample, double toSample, double periodSamples) noexcept
{
    // With a period of 1920 samples, 3900 samples are 2.03 periods and give 2, while 2500 are 1.30
    // and give none. Zero and negative counts can come out too, so callers check the range.
    const auto periods = (toSample - fromSample) / periodSamples;
    const auto whole = std::lround (periods);

    if (std::abs (periods - (double) whole) > 0.25)
        return std::nullopt;

    return whole;
}
} // namespace

LtcLock::LtcLock (double sampleRateToUse) noexcept
    : sampleRate (sampleRateToUse > 0.0 ? sampleRateToUse : 48000.0)
{
}

void LtcLock::prepare (double newSampleRate) noexcept
{
    *this = LtcLock (newSampleRate);
}

LtcLock::Change LtcLock::frameRead (const LtcFrameRead& frame) noexcept
{
    if (unsigned families = 0; follows (frame, families))
    {
        run.latest = frame;
        run.families = families;
        ++run.length;
    }
    else
    {
        // A frame that does not follow starts a new run of one, with itself as the first start.
        run = { frame, 1, familiesOf (frame), frame.startSample };
    }

    if (! locked)
    {
        if (run.length < framesToLock)
            return Change::none;

        locked = true;
        lockAnchor = anchorOf (frame);
        return Change::locked;
    }

    if (isWhereExpected (frame))
    {
        // The rate stays as locked: after a gap the run may be one frame long, too short a measure
        // to tell 24 from 23.976.
        const auto rate = lockAnchor.rate;
        lockAnchor = anchorOf (frame);
        lockAnchor.rate = rate;
        return Change::held;
    }

    // The anchor stays untouched here, so later frames are still predicted from the last one that
    // held.
    if (run.length < framesToRelock)
        return Change::none;

    lockAnchor = anchorOf (frame);
    return Change::moved;
}

bool LtcLock::follows (const LtcFrameRead& frame, unsigned& families) const noexcept
{
    if (run.length == 0 || frame.backward != run.latest.backward || frame.dropFrame != run.latest.dropFrame)
        return false;

    if (wholePeriodsBetween (run.latest.startSample, frame.startSample, run.latest.lengthSamples) != 1)
        return false;

    families = 0;

    for (unsigned family = 0; family < 3; ++family)
    {
        if ((run.families & familiesOf (frame) & (1u << family)) == 0)
            continue;

        // Played backward, the frame just read carries the earlier label. The turn of a second
        // separates the families: 00:00:00:24 then 00:00:01:00 is 24 to 25 at 25 fps, but 24 to 30
        // at 30 fps.
        const auto fps = familyFps[family];
        const auto earlier = timecodeToLabel ((frame.backward ? frame : run.latest).time, fps);
        const auto later = timecodeToLabel ((frame.backward ? run.latest : frame).time, fps);

        if (nextLabel (earlier, fps, frame.dropFrame) == later)
            families |= 1u << family;
    }

    return families != 0;
}

bool LtcLock::isWhereExpected (const LtcFrameRead& frame) const noexcept
{
    if (frame.backward != lockAnchor.backward || frame.dropFrame != frameRates[(std::size_t) lockAnchor.rate].dropFrame)
        return false;

    const auto predicted = predictedLabel (frame);
    return predicted.has_value() && *predicted == timecodeToLabel (frame.time, nominalFps (lockAnchor.rate));
}

std::optional<int> LtcLock::predictedLabel (const LtcFrameRead& frame) const noexcept
{
    const auto fps = nominalFps (lockAnchor.rate);
    const auto periods = wholePeriodsBetween (lockAnchor.startSample, frame.startSample, lockAnchor.periodSamples);

    // Further than ten seconds on, the input is taken as new.
    if (! periods.has_value() || *periods < 1 || *periods > 10 * fps)
        return std::nullopt;

    const auto dropFrame = frameRates[(std::size_t) lockAnchor.rate].dropFrame;
    auto label = lockAnchor.label;

    // Stepping label by label passes over drop frame's skipped ones; the limit above keeps this to
    // 300 steps.
    for (long period = 0; period < *periods; ++period)
        label = lockAnchor.backward ? previousLabel (label, fps, dropFrame) : nextLabel (label, fps, dropFrame);

    return label;
}

LtcLock::Anchor LtcLock::anchorOf (const LtcFrameRead& frame) const noexcept
{
    Anchor anchor;
    anchor.backward = frame.backward;
    anchor.startSample = frame.startSample;
    // Averaging over the whole run evens out jitter in single edges: starts at 0, 1921 and 3840
    // give 1920.
    anchor.periodSamples = run.length >= 2 ? (frame.startSample - run.firstStart) / (run.length - 1) : frame.lengthSamples;

    // Of the families the frames allow, the one nearest the frames' pace; within the
    // family, the exact rate nearest it.
    const auto fps = sampleRate / anchor.periodSamples;
    auto family = 0u;

    for (unsigned candidate = 0; candidate < 3; ++candidate)
    {
        const auto allowed = (run.families & (1u << candidate)) != 0;
        // Family 0 is only a starting value; if the run rules it out, the first allowed candidate
        // replaces it whatever its distance.
        const auto nearer = (run.families & (1u << family)) == 0 || std::abs (fps - familyFps[candidate]) < std::abs (fps - familyFps[family]);

        if (allowed && nearer)
            family = candidate;
    }

    switch (familyFps[family])
    {
        case 24:
            // The border is halfway, at 23.988 fps: at 48000 Hz, periods above about 2001 samples
            // read as 23.976.
            anchor.rate = fps < (24.0 + 24.0 / 1.001) / 2.0 ? 4 : 0;
            break;
        case 25:
            anchor.rate = 1;
            break;
        default:
            anchor.rate = frame.dropFrame ? 2 : (fps < (30.0 + 30.0 / 1.001) / 2.0 ? 5 : 3);
            break;
    }

    anchor.label = timecodeToLabel (frame.time, familyFps[family]);
    return anchor;
}

} // namespace mirelka
