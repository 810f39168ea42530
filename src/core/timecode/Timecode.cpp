/*
 * Converts between host seconds, counts of real frames, numbered labels and clock fields. A
 * position is floored to a frame count, which a drop-frame rate then renumbers into a label.
 * Splitting a label needs only the nominal rate, as the skipped numbers are already in it.
 */
#include "Timecode.h"

#include "Saturating.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace mirelka
{
namespace
{
constexpr int framesPerDropMinute = 1798; // a minute that drops ;00 and ;01
// Ten minutes of 1800 labels, less two in nine of them: 18000 - 18.
constexpr int framesPerTenMinutes = 17982;
constexpr int labelsPerMinute = 1800;
constexpr int labelsPerTenMinutes = 18000;
} // namespace

Timecode labelToTimecode (int label, FrameRateIndex index) noexcept
{
    const auto fps = nominalFps (index);
    const auto n = label < 0 ? 0 : label;

    return { ((n / 3600) / fps) % 24,
             ((n / 60) / fps) % 60,
             (n / fps) % 60,
             n % fps };
}

int timecodeToLabel (const Timecode& time, int nominalFps) noexcept
{
    return ((time.hours * 60 + time.minutes) * 60 + time.seconds) * nominalFps + time.frames;
}

int toDropFrameLabel (int frameCount) noexcept
{
    // Widen first, so that the mirror image of the most negative int stays representable.
    const auto count = std::abs ((std::int64_t) frameCount);
    const auto tenMinuteBlocks = count / framesPerTenMinutes;
    const auto framesIntoBlock = count % framesPerTenMinutes;

    auto label = count + 18 * tenMinuteBlocks;

    // A block's first minute keeps all 1800 frames, two more than the others, hence the shift by
    // 2: count 1799 stays 1799, while 1800 gives 1798 / 1798 = 1 and label 1802.
    if (framesIntoBlock >= 2)
        label += 2 * ((framesIntoBlock - 2) / framesPerDropMinute);

    return Saturating::toInt (frameCount < 0 ? -label : label);
}

int positionToLabel (double seconds, FrameRateIndex index) noexcept
{
    if (! isValidFrameRateIndex (index))
        return 0;

    const auto& rate = frameRates[(std::size_t) index];
    const auto frameCount = Saturating::floorToInt (seconds * rate.exactFps);

    return rate.dropFrame ? toDropFrameLabel (frameCount) : frameCount;
}

int advanceLabel (int label, bool dropFrame) noexcept
{
    const auto next = (std::int64_t) label + 1;

    if (! dropFrame)
        return Saturating::toInt (next);

    if (next % labelsPerMinute == 0 && next % labelsPerTenMinutes != 0)
        return Saturating::toInt (next + 2);

    // Reached only from a label that is itself skipped: 1800 goes to 1802, just as 1799 does
    // above.
    if (next % labelsPerMinute == 1 && next % labelsPerTenMinutes != 1)
        return Saturating::toInt (next + 1);

    return Saturating::toInt (next);
}

double offsetSeconds (int offsetMs, FrameRateIndex index) noexcept
{
    auto x = (double) offsetMs;

    // At 23.976 an offset of 1000 ms spans 1.001 host seconds; an index outside the table leaves
    // it at 1.
    if (isValidFrameRateIndex (index))
        x *= frameRates[(std::size_t) index].offsetFactor;

    return x * 0.001;
}

} // namespace mirelka
