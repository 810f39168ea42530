/*
 * Edits the offset so that one field of host position plus offset takes the velocity's value, by
 * adding the difference from that field's present value.
 */
#include "OffsetControl.h"

#include "Saturating.h"

#include <cstdint>
#include <limits>

namespace mirelka
{

std::optional<int> offsetAfterControlNote (int offsetMs, int hostPositionMs, int controlOctave, int noteNumber, int velocity) noexcept
{
    if (controlOctave <= 0)
        return std::nullopt;

    // Octave 1 answers to notes 0 to 3, octave 5 to notes 48 to 51.
    const auto control = (std::int64_t) noteNumber - 12 * ((std::int64_t) controlOctave - 1);
    const auto position = (std::int64_t) hostPositionMs + offsetMs; // the timecode position T
    auto offset = (std::int64_t) offsetMs;

    const auto valueWithin = [velocity] (int limit)
    { return velocity > limit ? 0 : (std::int64_t) velocity; };

    switch (control)
    {
        case 0:
            // With host 61500, offset 0 and velocity 10 this is 61000 - 61500 + 1000 * (10 - 1) =
            // 8500, which puts the position at 70000, or 1:10.000.
            offset = 1000 * (position / 1000) - hostPositionMs + 1000 * (valueWithin (59) - (position / 1000) % 60);
            break;
        case 1:
            offset += 60000 * (valueWithin (59) - (position / 60000) % 60);
            break;
        case 2:
            offset += 3600000 * (valueWithin (23) - (position / 3600000) % 24);
            break;
        case 3:
            offset = 0;
            break;
        default:
            return std::nullopt;
    }

    return Saturating::toInt (offset);
}

} // namespace mirelka
