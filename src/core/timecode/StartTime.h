#pragma once

#include "Timecode.h"

#include <optional>
#include <string>
#include <string_view>

namespace mirelka
{

/** A start time as typed, read against a frame rate: the time, or why it is none. */
struct StartTimeReading
{
    std::optional<Timecode> time;
    std::string refusal; ///< empty when the time was taken
};

/** Reads hours:minutes:seconds:frames, two digits at most each, separated by ':', ';' or
    '.', with white space around: hours below 24, minutes and seconds below 60, frames below
    the rate's, and at 29.97 drop-frame none of the labels that its numbering skips.
*/
StartTimeReading readStartTime (std::string_view text, FrameRateIndex rateIndex);

/** hh:mm:ss:ff */
std::string startTimeText (const Timecode& time);

/** The label a start time stands for at a rate, also at a rate other than the one it was
    typed for: frames beyond the rate's last start at its last, and a label that drop-frame
    numbering skips starts at the next one that it has.
*/
int startLabel (const Timecode& time, FrameRateIndex rateIndex) noexcept;

} // namespace mirelka
