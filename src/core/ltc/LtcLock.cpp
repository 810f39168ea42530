#include "LtcLock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mirelka
{
namespace
{
constexpr int familyFps[] = { 24, 25, 30 };
constexpr unsigned thirtyFamily = 1u << 2;
constexpr FrameRateIndex dropFrameRate = 2; ///< the one rate whose numbering drops labels

/** A frame period further than this fraction from the last lock's is a leap of pace. */
constexpr double paceLeap = 0.02;

/** The family whose nominal rates (either of 24 and 23.976, or of 30 and 29.97) lie within
    1 % of a pace, as a bit of Run::families; none when none does.
*/
unsigned familyAtNominalPace (double fps) noexcept
{
    for (unsigned family = 0; family < 3; ++family)
    {
        const auto nominal = familyFps[family];

        if (fps > nominal / 1.001 * 0.99 && fps < nominal * 1.01)
            return 1u << family;
    }

    return 0;
}

/** The family of a rate, as a bit of Run::families. */
unsigned familyOf (FrameRateIndex rate) noexcept
{
    switch (nominalFps (rate))
    {
        case 24:
            return 1u << 0;
        case 25:
            return 1u << 1;
        default:
            return thirtyFamily;
    }
}

/** The families whose numbering has this frame's number (and drop frame, only 30's). */
unsigned familiesOf (const LtcFrameRead& frame) noexcept
{
    unsigned families = 0;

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
        run.latest = frame;
        run.families = familiesOf (frame);
        run.length = 1;
    }

    run.starts[(std::size_t) (run.length - 1) % run.starts.size()] = frame.startSample;

    if (! locked)
        return run.length >= framesToLock && lockOnRun() ? Change::locked : Change::none;

    contradicted = false;

    // A source at its nominal speed that changes its rate is followed from the first frame
    // at the new one: nothing of the old rate may go out after it.
    if (const auto newRate = rateChangedTo (frame))
    {
        run.families = familyOf (*newRate);
        run.length = 1;
        run.starts[0] = frame.startSample;
        lockAt (frame, *newRate, frame.lengthSamples);
        return Change::moved;
    }

    if (isWhereExpected (frame))
    {
        lockAnchor = anchorOf (frame, lockAnchor.rate, run.periodSamples().value_or (lockAnchor.periodSamples));
        return Change::held;
    }

    // A number the locked rate has not, on a frame that follows the one before: the
    // source changed its rate, and no frame of the old one may go out any more.
    const auto rateChanged = run.length >= 2 && (familiesOf (frame) & familyOf (lockAnchor.rate)) == 0;

    if ((run.length >= framesToRelock || rateChanged) && lockOnRun())
        return Change::moved;

    contradicted = true;
    return Change::none;
}

bool LtcLock::lockOnRun() noexcept
{
    const auto period = run.periodSamples().value_or (run.latest.lengthSamples);
    const auto rate = rateOfRun (period);

    if (! rate.has_value())
        return false;

    lockAt (run.latest, *rate, period);
    return true;
}

void LtcLock::lockAt (const LtcFrameRead& frame, FrameRateIndex rate, double periodSamples) noexcept
{
    locked = true;
    contradicted = false;
    lockAnchor = anchorOf (frame, rate, periodSamples);
    lastRate = rate;
}

std::optional<FrameRateIndex> LtcLock::rateChangedTo (const LtcFrameRead& frame) const noexcept
{
    const auto lockedRate = lockAnchor.rate;
    const auto& lockedFrameRate = frameRates[(std::size_t) lockedRate];

    if (std::abs (speed() - 1.0) > nominalSpeedTolerance || frame.backward != lockAnchor.backward || ! (frame.lengthSamples > 0.0))
        return std::nullopt;

    // Its drop-frame bit tells a change within the thirty family outright; a change of
    // family is told by a frame period that leapt from the lock's onto the new family's own.
    const auto fps = sampleRate / frame.lengthSamples;
    const auto leapt = std::abs (lockAnchor.periodSamples / frame.lengthSamples - 1.0) > paceLeap;
    const auto family = leapt ? familyAtNominalPace (fps) & familiesOf (frame) : familyOf (lockedRate);

    if (family == 0 || (family == familyOf (lockedRate) && frame.dropFrame == lockedFrameRate.dropFrame))
        return std::nullopt;

    if (frame.dropFrame)
        return family == thirtyFamily ? std::optional<FrameRateIndex> (dropFrameRate) : std::nullopt;

    return rateOfFamily (family, fps);
}

std::optional<double> LtcLock::Run::periodSamples() const noexcept
{
    if (length < 2)
        return std::nullopt;

    const auto spanned = std::min (length, (int) starts.size()) - 1;
    const auto latestStart = starts[(std::size_t) (length - 1) % starts.size()];
    const auto earliestStart = starts[(std::size_t) (length - 1 - spanned) % starts.size()];
    return std::abs (latestStart - earliestStart) / spanned;
}

double LtcLock::speed() const noexcept
{
    const auto& anchor = lockAnchor;
    return anchor.periodSamples > 0.0 ? sampleRate / (anchor.periodSamples * frameRateOrThirty (anchor.rate).exactFps) : 1.0;
}

std::optional<FrameRateIndex> LtcLock::rateOfRun (double periodSamples) const noexcept
{
    auto family = run.families;

    const auto fps = sampleRate / periodSamples;
    const auto nominal = familyAtNominalPace (fps) & family;

    // The numbers have not told the family yet. A pace that lies on one family's nominal
    // rate tells it (a source at its nominal speed, which is what nearly every source is):
    // should the numbers say otherwise later, the lock moves. Elsewhere the last family
    // locked stands where the numbers allow it, unless the pace leapt from the last lock's
    // onto another family's own: a change of speed that abrupt is a change of rate at the
    // source. With none locked before, the lock waits for the numbers.
    if ((family & (family - 1)) != 0)
    {
        const auto leapt = lastRate.has_value() && std::abs (lockAnchor.periodSamples / periodSamples - 1.0) > paceLeap;

        if (nominal != 0 && (! lastRate.has_value() || leapt))
            family = nominal;
        else if (lastRate.has_value() && (family & familyOf (*lastRate)) != 0)
            family = familyOf (*lastRate);
        else
            return std::nullopt;
    }

    if (run.latest.dropFrame)
        return dropFrameRate;

    return rateOfFamily (family, fps);
}

FrameRateIndex LtcLock::rateOfFamily (unsigned family, double fps) const noexcept
{
    // 24 and 23.976 (30 and 29.97) lie 0.1 % apart: the period tells them only at the
    // nominal speed of one; elsewhere the last one locked stands, else the nearer.
    const auto exactRateOf = [this, fps] (FrameRateIndex fast, FrameRateIndex slow)
    {
        const auto near = [fps] (FrameRateIndex rate)
        { return std::abs (fps / frameRates[(std::size_t) rate].exactFps - 1.0) <= rateTolerance; };

        if (near (fast) || near (slow))
            return near (fast) ? fast : slow;

        if (lastRate == fast || lastRate == slow)
            return *lastRate;

        return fps < (frameRates[(std::size_t) fast].exactFps + frameRates[(std::size_t) slow].exactFps) / 2.0 ? slow : fast;
    };

    switch (family)
    {
        case 1u:
            return exactRateOf (0, 4);
        case 2u:
            return 1;
        default:
            return exactRateOf (3, 5);
    }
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

    // A frame number the rate has not would alias a label of the next second.
    if ((familiesOf (frame) & familyOf (lockAnchor.rate)) == 0)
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

    for (long period = 0; period < *periods; ++period)
        label = lockAnchor.backward ? previousLabel (label, fps, dropFrame) : nextLabel (label, fps, dropFrame);

    return label;
}

LtcLock::Anchor LtcLock::anchorOf (const LtcFrameRead& frame, FrameRateIndex rate, double periodSamples) const noexcept
{
    Anchor anchor;
    anchor.backward = frame.backward;
    anchor.startSample = frame.startSample;
    anchor.periodSamples = periodSamples;
    anchor.rate = rate;
    anchor.label = timecodeToLabel (frame.time, nominalFps (rate));
    return anchor;
}

} // namespace mirelka
